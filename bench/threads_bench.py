#!/usr/bin/env python3
"""The automatic run on one thread and on several: quillmark-cli --threads 1 against
--threads N on the same random dense A and B (x = 3), runs alternating so that both see the
same machine, medians of the repetitions.  Checks that the outputs are identical.

usage: bench/threads_bench.py BUILD_DIR [--sizes 200,300] [--threads 2] [--repeat 5]
"""
import argparse
import os
import random
import statistics
import subprocess
import tempfile
import time


def write_matrix(path, n, rng):
    with open(path, "w") as f:
        for _ in range(n):
            f.write(" ".join("%.6f" % rng.uniform(-10, 10) for _ in range(n)) + "\n")


def run(cli, a, b, threads):
    start = time.perf_counter()
    out = subprocess.run([cli, "--threads", str(threads), "--a", a, "--b", b, "--x", "3", "AuTo"],
                         capture_output=True, check=True).stdout
    return time.perf_counter() - start, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--sizes", default="200,300")
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--repeat", type=int, default=5)
    args = ap.parse_args()
    cli = os.path.join(args.build, "quillmark-cli")
    rng = random.Random(20261212)
    print("| n | 1 thread s | %d threads s | speed-up | same output |" % args.threads)
    print("|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as tmp:
        for n in [int(s) for s in args.sizes.split(",")]:
            a, b = os.path.join(tmp, "a.txt"), os.path.join(tmp, "b.txt")
            write_matrix(a, n, rng)
            write_matrix(b, n, rng)
            one, many, same = [], [], True
            for _ in range(args.repeat):
                t1, o1 = run(cli, a, b, 1)
                tn, on = run(cli, a, b, args.threads)
                one.append(t1)
                many.append(tn)
                same = same and o1 == on
            m1, mn = statistics.median(one), statistics.median(many)
            print("| %d | %.2f | %.2f | %.2fx | %s |" % (n, m1, mn, m1 / mn, "yes" if same else "NO"))


if __name__ == "__main__":
    main()

// Singular value decomposition: Householder bidiagonalisation followed by the implicitly
// shifted QR iteration on the bidiagonal matrix (Golub-Kahan).
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <utility>
#include <vector>

#include "fp_status.h"
#include "matrix.h"
#include "thread_pool.h"

namespace {

struct Rotation {
    Extended c, s, r;
};

// MakeRotation (a, b): the plane rotation that maps (a, b) onto (r, 0).  r = sqrt(a^2 + b^2),
// signed like the larger of a and b (b on a tie, a zero counting as positive); c = a / r,
// s = b / r.  a = b = 0 gives c = 1, s = 0, r = 0.
//
// With max(|a|, |b|) = f * 2^k, 1 <= f < 2, the squares cannot overflow or both vanish while
// -8191 <= k < 8191, and r is the plain square root of the sum of squares.  Outside that
// range both values are first scaled by 2^-k (one rounding each), so that tiny arguments do
// not give r = 0 and a division by zero, and huge ones no overflowing square; r is scaled
// back by 2^k.  Infinities and NaNs take the plain formula.
Rotation MakeRotation(Extended a, Extended b) {
    if (a == 0 && b == 0) return {1, 0, 0};
    const Extended fa = std::fabs(a), fb = std::fabs(b);
    const Extended roe = fa > fb ? a : b;
    const Extended big = std::fmax(fa, fb);
    Extended r;
    if ((std::isgreaterequal(big, 0x1p-8191L) && std::isless(big, 0x1p8191L)) ||
        !std::isfinite(big)) {
        r = std::sqrt(a * a + b * b);
    } else {
        const int k = std::ilogb(big);
        const Extended as = std::ldexp(a, -k), bs = std::ldexp(b, -k);
        r = std::ldexp(std::sqrt(as * as + bs * bs), k);
    }
    if (roe < 0) r = -r;
    return {a / r, b / r, r};
}

// ---- Rotations of the singular vectors ---------------------------------------------------
// The QR sweep's scalars never read U or V, so the sweep records the rotations (and sign
// changes) it applies to their columns and applies them later, many passes at once, to
// blocks of rows that stay in cache: each element still sees every operation that touches
// its column, in the order the sweep made them.

// A plane rotation of two columns x and y, applied row by row:
// t = c*x + s*y; y = -s*x + c*y; x = t.  The identity (c = 1, s = 0) is skipped.
struct ColumnRotation {
    Extended c, s;
    bool identity;
};

// A run of recorded operations on the columns of one matrix, V or U.
struct VectorOp {
    enum class Kind : std::uint8_t {
        kChain,   // rotations k = 0..count-1 of columns (k, k+1) of cols[0..count]
        kPairs,   // rotation k of columns (cols[2k], cols[2k+1])
        kNegate,  // cols[0] = -cols[0]
    };
    Kind kind;
    bool ofU;
    std::uint32_t rotations;  // first rotation in VectorOps::rotations
    std::uint32_t count;      // number of rotations
    std::uint32_t cols;       // first column pointer in VectorOps::cols
};

struct VectorOps {
    std::vector<VectorOp> ops;
    std::vector<ColumnRotation> rotations;
    std::vector<Extended*> cols;
};

// Rotations (cols[2k], cols[2k+1]) by rot[k], k = 0..count-1 in this order, on rows [i0, i1).
void RotatePairs(const ColumnRotation* rot, std::uint32_t count, Extended* const* cols,
                 std::int64_t i0, std::int64_t i1) {
    for (std::uint32_t k = 0; k < count; ++k) {
        const ColumnRotation& r = rot[k];
        if (r.identity) continue;
        Extended* x = cols[2 * k];
        Extended* y = cols[2 * k + 1];
        const Extended c = r.c, s = r.s;
        for (std::int64_t i = i0; i < i1; ++i) {
            const Extended t = c * x[i] + s * y[i];
            y[i] = -s * x[i] + c * y[i];
            x[i] = t;
        }
    }
}

// A chain of rotations (cols[k], cols[k+1]) by rot[k], k = 0..count-1 in this order, none
// of them the identity, on rows [i0, i1).  Along a row the rotations follow one another with
// the column between two of them carried in a register, two rows at a time: each element is
// loaded and stored once per chain instead of twice per rotation, and 80-bit stores are what
// limits the rotations.  The operations on each element are those of RotatePairs.
void RotateChainRun(const ColumnRotation* rot, std::uint32_t count, Extended* const* cols,
                    std::int64_t i0, std::int64_t i1) {
    std::int64_t i = i0;
    for (; i + 1 < i1; i += 2) {
        Extended a0 = cols[0][i], a1 = cols[0][i + 1];
        for (std::uint32_t k = 0; k < count; ++k) {
            Extended* x = cols[k];
            const Extended* y = cols[k + 1];
            const Extended b0 = y[i], b1 = y[i + 1];
            const Extended c = rot[k].c, s = rot[k].s;
            x[i] = c * a0 + s * b0;
            a0 = -s * a0 + c * b0;
            x[i + 1] = c * a1 + s * b1;
            a1 = -s * a1 + c * b1;
        }
        cols[count][i] = a0;
        cols[count][i + 1] = a1;
    }
    if (i < i1) {
        Extended a = cols[0][i];
        for (std::uint32_t k = 0; k < count; ++k) {
            const Extended b = cols[k + 1][i];
            cols[k][i] = rot[k].c * a + rot[k].s * b;
            a = -rot[k].s * a + rot[k].c * b;
        }
        cols[count][i] = a;
    }
}

// The chain of rotations (cols[k], cols[k+1]) by rot[k], k = 0..count-1, on rows [i0, i1).
// An identity rotation leaves its two columns as they are, so it splits the chain into runs
// that RotateChainRun applies one after the other.
void RotateChain(const ColumnRotation* rot, std::uint32_t count, Extended* const* cols,
                 std::int64_t i0, std::int64_t i1) {
    for (std::uint32_t k0 = 0; k0 < count;) {
        if (rot[k0].identity) {
            ++k0;
            continue;
        }
        std::uint32_t k1 = k0 + 1;
        while (k1 < count && !rot[k1].identity) ++k1;
        RotateChainRun(rot + k0, k1 - k0, cols + k0, i0, i1);
        k0 = k1;
    }
}

// Applies the operations of `ops` on the matrix `ofU` to rows [i0, i1), in their order.
// Returns false when stopped.
bool ApplyOps(const VectorOps& ops, bool ofU, std::int64_t i0, std::int64_t i1, const Exec& exec) {
    for (std::size_t k = 0; k < ops.ops.size(); ++k) {
        if (k % 16 == 0 && exec.stopRequested()) return false;
        const VectorOp& op = ops.ops[k];
        if (op.ofU != ofU) continue;
        const ColumnRotation* rot = ops.rotations.data() + op.rotations;
        Extended* const* cols = ops.cols.data() + op.cols;
        switch (op.kind) {
            case VectorOp::Kind::kChain:
                RotateChain(rot, op.count, cols, i0, i1);
                break;
            case VectorOp::Kind::kPairs:
                RotatePairs(rot, op.count, cols, i0, i1);
                break;
            case VectorOp::Kind::kNegate:
                for (std::int64_t i = i0; i < i1; ++i) cols[0][i] = -cols[0][i];
                break;
        }
    }
    return true;
}

// A parallel region of fewer than kParallelWork multiply-adds (or rotated elements) stays
// whole on the calling thread, where handing work to another thread would cost more than it
// saves; a larger one is split into blocks of about kBlockWork, small enough that a thread
// arriving late still finds blocks to take and the region's end waits little for the last.
// Measured on two cores, SVD at n = 40 to 200: regions from 2^13 on slowed n = 70 and 100 by
// 5 to 8 %; from 2^15, 2^16 or 2^17 on no size loses and n = 150 and 200 gain 15 and 27 %.
constexpr std::int64_t kParallelWork = 1 << 15;
constexpr std::int64_t kBlockWork = 1 << 13;

// The block length for `count` items of `itemWork` multiply-adds each, a multiple of
// `granule`; `count` itself (one block) below kParallelWork.
std::int64_t BlockOf(std::int64_t count, std::int64_t itemWork, std::int64_t granule) {
    itemWork = std::max<std::int64_t>(1, itemWork);
    if (count * itemWork < kParallelWork) return std::max<std::int64_t>(1, count);
    const std::int64_t items = (kBlockWork + itemWork - 1) / itemWork;
    return std::max(granule, (items + granule - 1) / granule * granule);
}

// The block length of the bidiagonalisation's regions: one share per thread of the pool, or
// BlockOf's blocks where those are longer.  Each step's regions sweep the whole trailing
// matrix, and with one share per thread the part of it a thread updates is more often still
// in its core's cache at the next step than with many small blocks taken in turn.  Measured
// at n = 500 on two cores: the 2-thread bidiagonalisation went from about 220 to 200 ms.
std::int64_t ShareOf(std::int64_t count, std::int64_t itemWork, std::int64_t granule,
                     const ThreadPool* pool) {
    const std::int64_t b = BlockOf(count, itemWork, granule);
    const std::int64_t threads = pool == nullptr ? 1 : std::max<std::int64_t>(1, pool->size());
    if (b >= count || threads == 1) return b;
    const std::int64_t share = (count + threads - 1) / threads;
    return std::max(b, (share + granule - 1) / granule * granule);
}

// The working data of one decomposition.  The steps are written 1-based as the algorithm is
// usually stated: A(i, j), U(i, j), V(i, j) are row i, column j.  A lives in a transposed
// 1-based working copy (a[j][i] = A(i, j)); U and V are built straight into the caller's
// matrices, transposed (U[j-1][i-1] = U(i, j), V[j-1][i-1] = V(i, j)), so that every column
// operation runs over contiguous memory.  V's final transpose is then already done, U's is
// made in place at the end.  None of this changes a single value.
//
// Without vectors (U and V null) nothing of U or V is kept or rotated: s and e, which never
// read them, take exactly the values they take with vectors.
struct SvdWork {
    SvdWork(RCOMat* U, RCOMat* V, std::int32_t m, std::int32_t n, const Exec& exec)
        : m(m),
          n(n),
          nct(std::min(m - 1, n)),
          nrt(std::max(0, std::min(n - 2, m))),
          ncu(std::min(m, n)),
          s(Count(std::max(m, n) + 1)),
          e(Count(std::max(m, n) + 1)),
          w(Count(std::max(m, n) + 1)),
          U(U),
          V(V),
          exec(exec) {
        if (V == nullptr) return;
        slotV.resize(Count(n + 1));
        for (std::int32_t j = 1; j <= n; ++j) slotV[Count(j)] = j - 1;
        slotU.resize(Count(ncu + 1));
        for (std::int32_t j = 1; j <= ncu; ++j) slotU[Count(j)] = j - 1;
    }

    // Allocates the working copy a column by column, so that a stop request is seen while a
    // large one is zeroed.  Returns false when stopped.
    bool Allocate() {
        a.reserve(Count(n + 1));
        for (std::int32_t j = 0; j <= n; ++j) {
            if (j % 64 == 0 && exec.stopRequested()) return false;
            a.emplace_back(Count(m + 1));
        }
        return true;
    }

    static std::size_t Count(std::int32_t k) { return static_cast<std::size_t>(k); }
    bool Vectors() const { return V != nullptr; }
    // Column j of V: Vcol(j)[i-1] = V(i, j).
    Extended* Vcol(std::int32_t j) { return (*V)[Count(slotV[Count(j)])].data(); }
    // Column j of U: Ucol(j)[i-1] = U(i, j).
    Extended* Ucol(std::int32_t j) { return (*U)[Count(slotU[Count(j)])].data(); }

    // Records the rotations of one pass, held in `rotations`, as an operation on the columns
    // given by `cols` (see VectorOp), and forgets them.
    void Record(VectorOp::Kind kind, bool ofU, std::vector<Rotation>& rotations,
                std::vector<Extended*>& cols) {
        if (rotations.empty()) return;
        pending.ops.push_back({kind, ofU, static_cast<std::uint32_t>(pending.rotations.size()),
                               static_cast<std::uint32_t>(rotations.size()),
                               static_cast<std::uint32_t>(pending.cols.size())});
        for (const Rotation& r : rotations)
            pending.rotations.push_back({r.c, r.s, r.c == 1 && r.s == 0});
        pending.cols.insert(pending.cols.end(), cols.begin(), cols.end());
        rotations.clear();
        cols.clear();
    }

    const std::int32_t m, n;
    const std::int32_t nct;  // column (left) reflections
    const std::int32_t nrt;  // row (right) reflections
    const std::int32_t ncu;  // generated columns of U
    RCOVec s, e, w;          // diagonal, superdiagonal, scratch: entries 1..max(m, n)
    RCOMat a;                // a[j][i] = A(i, j)
    RCOMat* U;               // the caller's U, m x m, transposed; null without vectors
    RCOMat* V;               // the caller's V, n x n, transposed; null without vectors
    const Exec& exec;
    // The sweep's operations on the vectors not yet applied, and scratch for one pass.
    VectorOps pending;
    std::vector<Rotation> rotV, rotU;
    std::vector<Extended*> colV, colU;
    // Storage of the columns while the sweep runs: column j of V is (*V)[slotV[j]], column j
    // of U is (*U)[slotU[j]]; the sorting exchanges slots, and Reorder puts the columns in
    // place.
    std::vector<std::int32_t> slotV, slotU;
};

// ---- Stage 1: bidiagonalisation ---------------------------------------------------------

// Applies the column reflector al (rows l..m) to columns [j0, j1): t = -(sum over i of
// al_i*a_i) / al(l), then a_i = a_i + t*al_i.  Four columns at a time, whose sums are
// independent chains that overlap.
void ReflectColumnsInFours(RCOMat& a, const Extended* al, std::int32_t l, std::int32_t m,
                           std::int32_t j0, std::int32_t j1, const Exec& exec) {
    std::int32_t j = j0;
    for (; j + 4 <= j1; j += 4) {
        if (exec.stopRequested()) return;
        Extended* a0 = a[j].data();
        Extended* a1 = a[j + 1].data();
        Extended* a2 = a[j + 2].data();
        Extended* a3 = a[j + 3].data();
        Extended sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
        for (std::int32_t i = l; i <= m; ++i) {
            const Extended ali = al[i];
            sum0 = sum0 + ali * a0[i];
            sum1 = sum1 + ali * a1[i];
            sum2 = sum2 + ali * a2[i];
            sum3 = sum3 + ali * a3[i];
        }
        const Extended t0 = -sum0 / al[l], t1 = -sum1 / al[l];
        const Extended t2 = -sum2 / al[l], t3 = -sum3 / al[l];
        for (std::int32_t i = l; i <= m; ++i) {
            const Extended ali = al[i];
            a0[i] = a0[i] + t0 * ali;
            a1[i] = a1[i] + t1 * ali;
            a2[i] = a2[i] + t2 * ali;
            a3[i] = a3[i] + t3 * ali;
        }
    }
    for (; j < j1; ++j) {
        Extended* aj = a[j].data();
        Extended sum = 0;
        for (std::int32_t i = l; i <= m; ++i) sum = sum + al[i] * aj[i];
        const Extended t = -sum / al[l];
        for (std::int32_t i = l; i <= m; ++i) aj[i] = aj[i] + t * al[i];
    }
}

// The same in pairs of columns, the sums of the next pair formed in the pass that updates
// this pair, so that the sums' arithmetic overlaps the 80-bit stores of the updates; the last
// columns go in fours.  Columns are independent, so neither this nor any split over threads
// changes a bit.
void ReflectColumns(RCOMat& a, const Extended* al, std::int32_t l, std::int32_t m, std::int32_t j0,
                    std::int32_t j1, const Exec& exec) {
    std::int32_t j = j0;
    if (j + 4 <= j1) {
        Extended sum0 = 0, sum1 = 0;
        const Extended* c0 = a[j].data();
        const Extended* c1 = a[j + 1].data();
        for (std::int32_t i = l; i <= m; ++i) {
            const Extended ali = al[i];
            sum0 = sum0 + ali * c0[i];
            sum1 = sum1 + ali * c1[i];
        }
        for (; j + 4 <= j1; j += 2) {
            if (exec.stopRequested()) return;
            Extended* a0 = a[j].data();
            Extended* a1 = a[j + 1].data();
            const Extended* b0 = a[j + 2].data();
            const Extended* b1 = a[j + 3].data();
            const Extended t0 = -sum0 / al[l], t1 = -sum1 / al[l];
            Extended next0 = 0, next1 = 0;
            for (std::int32_t i = l; i <= m; ++i) {
                const Extended ali = al[i];
                a0[i] = a0[i] + t0 * ali;
                a1[i] = a1[i] + t1 * ali;
                next0 = next0 + ali * b0[i];
                next1 = next1 + ali * b1[i];
            }
            sum0 = next0;
            sum1 = next1;
        }
        // Columns j and j+1 have their sums; finish them.
        Extended* a0 = a[j].data();
        Extended* a1 = a[j + 1].data();
        const Extended t0 = -sum0 / al[l], t1 = -sum1 / al[l];
        for (std::int32_t i = l; i <= m; ++i) {
            const Extended ali = al[i];
            a0[i] = a0[i] + t0 * ali;
            a1[i] = a1[i] + t1 * ali;
        }
        j += 2;
    }
    ReflectColumnsInFours(a, al, l, m, j, j1, exec);
}

// The row reflector e(l+1..n) is applied to rows l+1..m in two passes: first
// w_i = sum over j of e_j*A(i, j) in increasing j, then A(i, j) = A(i, j) - w_i*e_j / e(l+1).
// The sums are split by rows, the updates by columns, so that no two threads write to the
// same column; any split gives the same bits.

// The sums w_i for rows [i0, i1), four columns per sweep.  They are formed in a buffer of
// the block's own and copied to w at the end, so that threads summing neighbouring blocks do
// not write to the same cache lines all along.
void RowSums(const RCOMat& a, const RCOVec& e, RCOVec& w, std::int32_t l, std::int32_t n,
             std::int32_t i0, std::int32_t i1, const Exec& exec) {
    const std::int32_t rows = i1 - i0;
    RCOVec sums(static_cast<std::size_t>(rows));  // sums[r] is w_(i0+r)
    Extended* ws = sums.data();
    std::int32_t j = l + 1;
    for (; j + 3 <= n; j += 4) {
        if (exec.stopRequested()) return;
        const Extended* a0 = a[j].data() + i0;
        const Extended* a1 = a[j + 1].data() + i0;
        const Extended* a2 = a[j + 2].data() + i0;
        const Extended* a3 = a[j + 3].data() + i0;
        const Extended e0 = e[j], e1 = e[j + 1], e2 = e[j + 2], e3 = e[j + 3];
        for (std::int32_t r = 0; r < rows; ++r)
            ws[r] = (((ws[r] + e0 * a0[r]) + e1 * a1[r]) + e2 * a2[r]) + e3 * a3[r];
    }
    for (; j <= n; ++j) {
        const Extended* aj = a[j].data() + i0;
        for (std::int32_t r = 0; r < rows; ++r) ws[r] = ws[r] + e[j] * aj[r];
    }
    std::copy(sums.begin(), sums.end(), w.begin() + i0);
}

// The updates of columns [j0, j1), rows l+1..m.
void RowUpdates(RCOMat& a, const RCOVec& e, const RCOVec& w, std::int32_t l, std::int32_t m,
                std::int32_t j0, std::int32_t j1, const Exec& exec) {
    for (std::int32_t j = j0; j < j1; ++j) {
        if ((j - j0) % 4 == 0 && exec.stopRequested()) return;
        Extended* aj = a[j].data();
        for (std::int32_t i = l + 1; i <= m; ++i) aj[i] = aj[i] - w[i] * e[j] / e[l + 1];
    }
}

// The row reflector of step l and the column reflector of step l+1 (held in ak = column l+1,
// rows l+1..m) on columns [j0, j1), two at a time: in one pass the row update of each element
// and, right after it, its term of the column reflector's sum; in a second pass the column
// update.  Every element sees the operations of RowUpdates and then of ReflectColumns, in
// their order, with one pass over the columns less.
void UpdateAndReflectColumns(RCOMat& a, const RCOVec& e, const RCOVec& w, const Extended* ak,
                             std::int32_t l, std::int32_t m, std::int32_t j0, std::int32_t j1,
                             const Exec& exec) {
    const std::int32_t k = l + 1;
    std::int32_t j = j0;
    for (; j + 2 <= j1; j += 2) {
        if (exec.stopRequested()) return;
        Extended* a0 = a[j].data();
        Extended* a1 = a[j + 1].data();
        const Extended e0 = e[j], e1 = e[j + 1];
        Extended sum0 = 0, sum1 = 0;
        for (std::int32_t i = k; i <= m; ++i) {
            const Extended v0 = a0[i] - w[i] * e0 / e[k];
            const Extended v1 = a1[i] - w[i] * e1 / e[k];
            a0[i] = v0;
            a1[i] = v1;
            sum0 = sum0 + ak[i] * v0;
            sum1 = sum1 + ak[i] * v1;
        }
        const Extended t0 = -sum0 / ak[k], t1 = -sum1 / ak[k];
        for (std::int32_t i = k; i <= m; ++i) {
            const Extended aki = ak[i];
            a0[i] = a0[i] + t0 * aki;
            a1[i] = a1[i] + t1 * aki;
        }
    }
    for (; j < j1; ++j) {
        Extended* aj = a[j].data();
        Extended sum = 0;
        for (std::int32_t i = k; i <= m; ++i) {
            const Extended v = aj[i] - w[i] * e[j] / e[k];
            aj[i] = v;
            sum = sum + ak[i] * v;
        }
        const Extended t = -sum / ak[k];
        for (std::int32_t i = k; i <= m; ++i) aj[i] = aj[i] + t * ak[i];
    }
}

// In:   a = A (m x n).
// Out:  s(1..p), e(1..p), the upper bidiagonal matrix of order p = min(n, m+1) that is
//       orthogonally equivalent to A, with e(p) = 0; its order p is returned (0 when
//       stopped).  With vectors, column l of U (rows l..m), l = 1..nct: the l-th column reflector,
//       which generates U; column l of V (rows l+1..n), l = 1..nrt: the l-th row reflector,
//       which generates V.  a is overwritten.
// Cost: with k = min(m, n) and K = max(m, n), about 2*K*k^2 - 2*k^3/3 multiply-adds, a
//       quarter of them followed by a division.  Two parallel regions per step: the row
//       reflector's sums over blocks of rows, then its updates over blocks of columns
//       together with the next step's column reflector (the first step's column reflector
//       has a region of its own).
// The column reflector of column l (rows l..m): s(l) and the scaled column, in place.
void FormColumnReflector(SvdWork& work, std::int32_t l) {
    RCOVec& s = work.s;
    Extended* al = work.a[SvdWork::Count(l)].data();
    Extended sum = 0;
    for (std::int32_t i = l; i <= work.m; ++i) sum = sum + al[i] * al[i];
    s[l] = std::sqrt(sum);
    if (s[l] != 0) {
        if (al[l] != 0) s[l] = al[l] < 0 ? -std::fabs(s[l]) : std::fabs(s[l]);
        for (std::int32_t i = l; i <= work.m; ++i) al[i] = al[i] / s[l];
        al[l] = al[l] + 1;
    }
    s[l] = -s[l];
}

std::int32_t Bidiagonalise(SvdWork& work) {
    const std::int32_t m = work.m, n = work.n, nct = work.nct, nrt = work.nrt;
    RCOVec &s = work.s, &e = work.e, &w = work.w;
    RCOMat& a = work.a;
    const Exec& exec = work.exec;
    const std::int32_t lu = std::max(nct, nrt);
    const auto at = [](std::int32_t first, std::int64_t offset) {
        return static_cast<std::int32_t>(first + offset);
    };
    // Set when the previous step has already formed this step's column reflector and applied
    // it together with its own row reflector.
    bool columnDone = false;
    for (std::int32_t l = 1; l <= lu; ++l) {
        if (exec.stopRequested()) return 0;
        Extended* al = a[l].data();
        // Column reflector of column l (rows l..m), applied to the columns right of l.
        if (!columnDone) {
            if (l <= nct) FormColumnReflector(work, l);
            if (l <= nct && s[l] != 0 && l < n) {
                ForBlocks(exec.pool, n - l, ShareOf(n - l, 2 * (m - l + 1), 4, exec.pool),
                          [&](std::int64_t b, std::int64_t end) {
                              ReflectColumns(a, al, l, m, at(l + 1, b), at(l + 1, end), exec);
                          });
                if (exec.stopRequested()) return 0;
            }
        }
        columnDone = false;
        // Pick up row l.
        for (std::int32_t j = l + 1; j <= n; ++j) e[j] = a[j][l];
        if (l <= nct && work.Vectors()) {
            Extended* ul = work.Ucol(l);
            for (std::int32_t i = l; i <= m; ++i) ul[i - 1] = al[i];
        }
        // Row reflector of row l (columns l+1..n), applied to rows l+1..m.
        if (l <= nrt) {
            Extended sum = 0;
            for (std::int32_t j = l + 1; j <= n; ++j) sum = sum + e[j] * e[j];
            e[l] = std::sqrt(sum);
            if (e[l] != 0) {
                if (e[l + 1] != 0) e[l] = e[l + 1] < 0 ? -std::fabs(e[l]) : std::fabs(e[l]);
                for (std::int32_t j = l + 1; j <= n; ++j) e[j] = e[j] / e[l];
                e[l + 1] = e[l + 1] + 1;
            }
            e[l] = -e[l];
            if (l + 1 <= m && e[l] != 0) {
                ForBlocks(exec.pool, m - l, ShareOf(m - l, n - l, 8, exec.pool),
                          [&](std::int64_t b, std::int64_t end) {
                              RowSums(a, e, w, l, n, at(l + 1, b), at(l + 1, end), exec);
                          });
                if (exec.stopRequested()) return 0;
                const std::int32_t k = l + 1;
                if (k <= nct) {
                    // Column k takes its row update alone and becomes the next column
                    // reflector; the columns right of it take the row update and that
                    // reflector in one region.
                    RowUpdates(a, e, w, l, m, k, k + 1, exec);
                    FormColumnReflector(work, k);
                    columnDone = true;
                    const Extended* ak = a[k].data();
                    const bool reflect = s[k] != 0;
                    if (k < n) {
                        ForBlocks(exec.pool, n - k, ShareOf(n - k, 4 * (m - l), 2, exec.pool),
                                  [&](std::int64_t b, std::int64_t end) {
                                      if (reflect)
                                          UpdateAndReflectColumns(a, e, w, ak, l, m, at(k + 1, b),
                                                                  at(k + 1, end), exec);
                                      else
                                          RowUpdates(a, e, w, l, m, at(k + 1, b), at(k + 1, end),
                                                     exec);
                                  });
                    }
                } else {
                    ForBlocks(exec.pool, n - l, ShareOf(n - l, 2 * (m - l), 1, exec.pool),
                              [&](std::int64_t b, std::int64_t end) {
                                  RowUpdates(a, e, w, l, m, at(l + 1, b), at(l + 1, end), exec);
                              });
                }
                if (exec.stopRequested()) return 0;
            }
            if (work.Vectors()) {
                Extended* vl = work.Vcol(l);
                for (std::int32_t i = l + 1; i <= n; ++i) vl[i - 1] = e[i];
            }
        }
    }

    // The bidiagonal matrix of order p.
    const std::int32_t p = std::min(n, m + 1);
    if (nct < n) s[nct + 1] = a[nct + 1][nct + 1];
    if (m < p) s[p] = 0;
    if (nrt + 1 < p) e[nrt + 1] = a[p][nrt + 1];
    e[p] = 0;
    return p;
}

// ---- Stages 2 and 3: generation of U and V ----------------------------------------------

// Applies the reflector held in x[i0..i1) to the same rows of columns [j0, j1) of col, with
// x[i0] as divisor: t = -(sum over i of x_i*y_i / x(i0)), then y_i = y_i + t*x_i.  The sum of
// the next column is formed in the pass that updates this one: its divisions and this
// column's 80-bit stores then overlap.  Columns are independent, so neither this nor any split
// over threads changes a bit.
template <typename Column>
void ReflectGenerated(const Extended* x, Column col, std::int32_t i0, std::int32_t i1,
                      std::int32_t j0, std::int32_t j1, const Exec& exec) {
    if (j0 >= j1) return;
    Extended sum = 0;
    const Extended* first = col(j0);
    for (std::int32_t i = i0; i < i1; ++i) sum = sum + x[i] * first[i] / x[i0];
    for (std::int32_t j = j0; j < j1; ++j) {
        if (exec.stopRequested()) return;
        Extended* y = col(j);
        const Extended t = -sum;
        if (j + 1 == j1) {
            for (std::int32_t i = i0; i < i1; ++i) y[i] = y[i] + t * x[i];
            break;
        }
        const Extended* z = col(j + 1);
        Extended next = 0;
        for (std::int32_t i = i0; i < i1; ++i) {
            y[i] = y[i] + t * x[i];
            next = next + x[i] * z[i] / x[i0];
        }
        sum = next;
    }
}

// Stage 2, generation of U.
// In:   s(1..nct) from stage 1 (s(l) = 0 marks a column without reflection), the column
//       reflectors in columns 1..nct of U.
// Out:  columns 1..ncu of U (stored transposed, ncu = min(m, n)) = the first ncu columns of
//       the product of the reflections, orthonormal.  Returns false when stopped.
// Cost: for m >= n about m*n^2 - n^3/3 multiply-adds, half of them after a division; the
//       columns each reflection updates are split in blocks over the pool.
bool GenerateU(SvdWork& work) {
    const std::int32_t m = work.m, nct = work.nct, ncu = work.ncu;
    const Exec& exec = work.exec;
    // Rows 1..m of U are entries 0..m-1 of its stored columns.
    for (std::int32_t j = nct + 1; j <= ncu; ++j) {
        Extended* uj = work.Ucol(j);
        std::fill(uj, uj + m, 0.0L);
        uj[j - 1] = 1;
    }
    for (std::int32_t l = nct; l >= 1; --l) {
        if (exec.stopRequested()) return false;
        Extended* ul = work.Ucol(l);
        if (work.s[l] != 0) {
            if (l < ncu) {
                ForBlocks(exec.pool, ncu - l, BlockOf(ncu - l, 2 * (m - l + 1), 1),
                          [&](std::int64_t b, std::int64_t end) {
                              ReflectGenerated(
                                  ul, [&work](std::int32_t j) { return work.Ucol(j); }, l - 1, m,
                                  static_cast<std::int32_t>(l + 1 + b),
                                  static_cast<std::int32_t>(l + 1 + end), exec);
                          });
            }
            for (std::int32_t i = l; i <= m; ++i) ul[i - 1] = -ul[i - 1];
            ul[l - 1] = ul[l - 1] + 1;
            for (std::int32_t i = 1; i <= l - 1; ++i) ul[i - 1] = 0;
        } else {
            std::fill(ul, ul + m, 0.0L);
            ul[l - 1] = 1;
        }
    }
    return !exec.stopRequested();
}

// Stage 3, generation of V.
// In:   e(1..nrt) from stage 1 (e(l) = 0 marks a row without reflection), the row reflectors
//       in columns 1..nrt of V.
// Out:  V (n x n, stored transposed) = the product of the reflections, orthogonal.  Returns
//       false when stopped.
// Cost: about 2*n^3/3 multiply-adds, half of them after a division; split like stage 2.
bool GenerateV(SvdWork& work) {
    const std::int32_t n = work.n, nrt = work.nrt;
    const Exec& exec = work.exec;
    for (std::int32_t l = n; l >= 1; --l) {
        if (exec.stopRequested()) return false;
        Extended* vl = work.Vcol(l);
        if (l <= nrt && work.e[l] != 0) {
            // Rows l+1..n of V are entries l..n-1 of its stored columns.
            ForBlocks(exec.pool, n - l, BlockOf(n - l, 2 * (n - l), 1),
                      [&](std::int64_t b, std::int64_t end) {
                          ReflectGenerated(
                              vl, [&work](std::int32_t j) { return work.Vcol(j); }, l, n,
                              static_cast<std::int32_t>(l + 1 + b),
                              static_cast<std::int32_t>(l + 1 + end), exec);
                      });
        }
        for (std::int32_t i = 1; i <= n; ++i) vl[i - 1] = 0;
        vl[l - 1] = 1;
    }
    return !exec.stopRequested();
}

// Stages 2 and 3 together.  U and V come from different reflectors into different storage,
// so on a pool of two or more threads they are generated side by side, each still splitting
// its own regions whenever a thread is free; otherwise U, then V.  Neither changes a bit.
// Returns false when stopped.
bool GenerateVectors(SvdWork& work) {
    bool done[2] = {false, false};
    ForBlocks(work.exec.pool, 2, 1, [&work, &done](std::int64_t b, std::int64_t end) {
        for (std::int64_t k = b; k < end; ++k) done[k] = k == 0 ? GenerateU(work) : GenerateV(work);
    });
    return done[0] && done[1];
}

// ---- Stage 4: the implicitly shifted QR sweep -------------------------------------------
// The bidiagonal matrix with diagonal s(1..p) and superdiagonal e(1..p-1) is driven to
// diagonal form by plane rotations from the right (accumulated into the columns of V) and
// from the left (into the columns of U), while the converged values are sorted (stage 5).
// The rotations of the vectors are recorded and applied by Flush.

// Up to this many recorded rotations wait for Flush.
constexpr std::size_t kPendingRotations = 1 << 14;
// Flush applies the operations to blocks of rows that fill about this much cache.
constexpr std::int64_t kRowBlockBytes = 1 << 19;

// Applies the recorded operations to V (rows 1..n) and U (rows 1..m) and forgets them, in
// blocks of rows over the pool: rows are independent, so any split gives the same bits.
// Returns false when stopped.
// Cost: 6 operations per rotation and row, with one 80-bit load and store per element for a
//       chain of neighbouring columns.
bool Flush(SvdWork& work) {
    VectorOps& ops = work.pending;
    if (ops.ops.empty()) return true;
    bool anyV = false, anyU = false;
    for (const VectorOp& op : ops.ops) (op.ofU ? anyU : anyV) = true;
    const std::int64_t nv = anyV ? work.n : 0, nu = anyU ? work.m : 0;
    const std::int64_t widest = std::max(nv > 0 ? work.n : 0, nu > 0 ? work.ncu : 0);
    const std::int64_t cacheRows = std::clamp<std::int64_t>(
        kRowBlockBytes / (static_cast<std::int64_t>(sizeof(Extended)) * widest) / 2 * 2, 2, 256);
    const auto rowWork = static_cast<std::int64_t>(3 * ops.rotations.size());
    const Exec& exec = work.exec;
    const std::int64_t rows = nv + nu;
    const std::int64_t block = BlockOf(rows, rowWork, cacheRows);
    const std::int64_t blocks = (rows + block - 1) / block;
    // Blocks are taken in the order 0, h, 1, h+1, ... (h = half the blocks), so that threads
    // running at the same time work on rows far apart: neighbouring blocks share the cache
    // line at their border in every column, which would pass between the cores at every
    // rotation.
    const std::int64_t half = (blocks + 1) / 2;
    ForBlocks(exec.pool, blocks, 1, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::int64_t b = (k % 2 == 0 ? k / 2 : half + k / 2) * block;
            const std::int64_t end = std::min(rows, b + block);
            for (std::int64_t sub = b; sub < end;) {
                const bool ofU = sub >= nv;
                const std::int64_t offset = ofU ? nv : 0;
                const std::int64_t last = std::min(ofU ? end : std::min(end, nv), sub + cacheRows);
                if (!ApplyOps(ops, ofU, sub - offset, last - offset, exec)) return;
                sub = last;
            }
        }
    });
    ops.ops.clear();
    ops.rotations.clear();
    ops.cols.clear();
    return !exec.stopRequested();
}

// Puts the columns of V and of U back into their own storage after the sorting exchanged
// their slots (moves of whole columns, no arithmetic).
void Reorder(SvdWork& work) {
    RCOMat& V = *work.V;
    RCOMat moved(V.size());
    for (std::int32_t j = 1; j <= work.n; ++j)
        moved[SvdWork::Count(j - 1)] = std::move(V[SvdWork::Count(work.slotV[SvdWork::Count(j)])]);
    for (std::int32_t j = 1; j <= work.n; ++j) {
        V[SvdWork::Count(j - 1)] = std::move(moved[SvdWork::Count(j - 1)]);
        work.slotV[SvdWork::Count(j)] = j - 1;
    }
    RCOMat& U = *work.U;
    for (std::int32_t j = 1; j <= work.ncu; ++j)
        moved[SvdWork::Count(j - 1)] = std::move(U[SvdWork::Count(work.slotU[SvdWork::Count(j)])]);
    for (std::int32_t j = 1; j <= work.ncu; ++j) {
        U[SvdWork::Count(j - 1)] = std::move(moved[SvdWork::Count(j - 1)]);
        work.slotU[SvdWork::Count(j)] = j - 1;
    }
}

// One QR step on the unreduced block l..p (l < p), shifted by the eigenvalue of the trailing
// 2 x 2 block of B'B nearer to its last diagonal element: 2*(p-l) rotations chase the bulge
// down the block.  Updates s(l..p), e(l..p) and records rotations of columns l..p of V (rows
// 1..n) and of U (rows 1..m, only columns up to m).  Cost: O(p-l), plus 6*(m+n) operations
// per rotation pair when they are applied.
void QrStep(SvdWork& work, std::int32_t l, std::int32_t p) {
    RCOVec &s = work.s, &e = work.e;
    const Extended scale = std::max({std::fabs(s[p]), std::fabs(s[p - 1]), std::fabs(e[p - 1]),
                                     std::fabs(s[l]), std::fabs(e[l])});
    const Extended sm = s[p] / scale;
    const Extended smm1 = s[p - 1] / scale;
    const Extended emm1 = e[p - 1] / scale;
    const Extended sl = s[l] / scale;
    const Extended el = e[l] / scale;
    // The shift.
    const Extended b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2;
    const Extended smemm1 = sm * emm1;
    const Extended q = smemm1 * smemm1;
    Extended shift = 0;
    if (b != 0 || q != 0) {
        shift = std::sqrt(b * b + q);
        if (b < 0) shift = -shift;
        shift = q / (b + shift);
    }
    Extended f = (sl + sm) * (sl - sm) - shift;
    Extended g = sl * el;
    // Chase the bulge.
    const bool vectors = work.Vectors();
    for (std::int32_t k = l; k <= p - 1; ++k) {
        Rotation rot = MakeRotation(f, g);
        if (k != l) e[k - 1] = rot.r;
        f = rot.c * s[k] + rot.s * e[k];
        e[k] = rot.c * e[k] - rot.s * s[k];
        g = rot.s * s[k + 1];
        s[k + 1] = rot.c * s[k + 1];
        if (vectors) work.rotV.push_back(rot);

        rot = MakeRotation(f, g);
        s[k] = rot.r;
        f = rot.c * e[k] + rot.s * s[k + 1];
        s[k + 1] = -rot.s * e[k] + rot.c * s[k + 1];
        g = rot.s * e[k + 1];
        e[k + 1] = rot.c * e[k + 1];
        if (vectors && k < work.m) work.rotU.push_back(rot);
    }
    e[p - 1] = f;
    if (!vectors) return;
    // Chains of neighbouring columns: V's l..p, U's l..l+count.
    for (std::int32_t k = 0; k <= static_cast<std::int32_t>(work.rotV.size()); ++k)
        work.colV.push_back(work.Vcol(l + k));
    for (std::int32_t k = 0; k <= static_cast<std::int32_t>(work.rotU.size()); ++k)
        work.colU.push_back(work.Ucol(l + k));
    work.Record(VectorOp::Kind::kChain, false, work.rotV, work.colV);
    work.Record(VectorOp::Kind::kChain, true, work.rotU, work.colU);
}

// The negligible s(p) of the block l..p: rotations from the right chase e(p-1) up and out of
// the block.  Updates s(l..p-1), e(l..p-1) and records rotations of columns l..p of V.
// Cost: O(p-l), plus 6*n operations per rotation when they are applied.
void DeflateLast(SvdWork& work, std::int32_t l, std::int32_t p) {
    RCOVec &s = work.s, &e = work.e;
    Extended f = e[p - 1];
    e[p - 1] = 0;
    for (std::int32_t k = p - 1; k >= l; --k) {
        const Rotation rot = MakeRotation(s[k], f);
        s[k] = rot.r;
        if (k != l) {
            f = -rot.s * e[k - 1];
            e[k - 1] = rot.c * e[k - 1];
        }
        if (work.Vectors()) {
            work.rotV.push_back(rot);
            work.colV.push_back(work.Vcol(k));
            work.colV.push_back(work.Vcol(p));
        }
    }
    if (work.Vectors()) work.Record(VectorOp::Kind::kPairs, false, work.rotV, work.colV);
}

// The negligible s(l-1) splits the block l-1..p: rotations from the left chase e(l-1) down
// and out of it.  Updates s(l..p), e(l-1..p) and records rotations of columns l-1..p of U.
// Cost: O(p-l), plus 6*m operations per rotation when they are applied.
void SplitAt(SvdWork& work, std::int32_t l, std::int32_t p) {
    RCOVec &s = work.s, &e = work.e;
    Extended f = e[l - 1];
    e[l - 1] = 0;
    for (std::int32_t k = l; k <= p; ++k) {
        const Rotation rot = MakeRotation(s[k], f);
        s[k] = rot.r;
        f = -rot.s * e[k];
        e[k] = rot.c * e[k];
        // k <= p <= m here: a split never happens while p = m+1 (s_{m+1} is then 0).
        if (k <= work.ncu && work.Vectors()) {
            work.rotU.push_back(rot);
            work.colU.push_back(work.Ucol(k));
            work.colU.push_back(work.Ucol(l - 1));
        }
    }
    if (work.Vectors()) work.Record(VectorOp::Kind::kPairs, true, work.rotU, work.colU);
}

// ---- Stage 5: sorting -------------------------------------------------------------------
// In:   the converged s(p); s(p+1..mm) final and in decreasing order.
// Out:  s(p) made non-negative (column p of V negated with it, recorded with the rotations)
//       and moved down past every smaller value, so s(p..mm) is in decreasing order; the
//       columns of V (up to n) and of U (up to m) move with their values.  Equal values keep
//       their order.
// Cost: O(1) per exchange (slots are exchanged), n operations for the sign when applied.
void PlaceConverged(SvdWork& work, std::int32_t p, std::int32_t mm) {
    RCOVec& s = work.s;
    if (s[p] < 0) {
        s[p] = -s[p];
        if (work.Vectors()) {
            work.pending.ops.push_back({VectorOp::Kind::kNegate, false, 0, 0,
                                        static_cast<std::uint32_t>(work.pending.cols.size())});
            work.pending.cols.push_back(work.Vcol(p));
        }
    }
    std::int32_t l = p;
    while (l != mm && s[l] < s[l + 1]) {
        std::swap(s[l], s[l + 1]);
        if (work.Vectors()) {
            if (l < work.n)
                std::swap(work.slotV[SvdWork::Count(l)], work.slotV[SvdWork::Count(l + 1)]);
            if (l < work.m)
                std::swap(work.slotU[SvdWork::Count(l)], work.slotU[SvdWork::Count(l + 1)]);
        }
        l = l + 1;
    }
}

// The QR sweep proper: one pass per QR step, deflation, split or converged value, on the
// trailing unreduced block l..p.  Only QR steps spend the budget of 60 per singular value.
// In:   s(1..p), e(1..p), e(p) = 0, from stage 1; U's and V's columns from stages 2 and 3.
// Out:  s(1..mm), the singular values in decreasing order, e(1..mm) = 0, and the rotated and
//       sorted columns; returns 1.  When the budget runs out or a floating-point fault is
//       raised, returns 0 with the current s, e and columns; when stopped, returns 0.
// Cost: O(p) per pass plus the rotations, typically 2 to 3 QR steps per singular value.
std::int32_t Diagonalise(SvdWork& work, Extended eps, std::int32_t p) {
    RCOVec &s = work.s, &e = work.e;
    const std::int32_t mm = p;
    std::int32_t budget = 60;
    const auto finish = [&work](std::int32_t result) {
        if (!work.Vectors()) return result;
        if (!Flush(work)) return 0;
        Reorder(work);
        return result;
    };
    for (;;) {
        if (work.exec.stopRequested()) return 0;
        if (work.pending.rotations.size() >= kPendingRotations && !Flush(work)) return 0;
        if (p == 0) return finish(1);
        // The budget of this singular value is spent, or a fault left inf/NaN behind.
        if (budget == 0 || FloatingPointFaultRaised()) return finish(0);
        // Search for a negligible superdiagonal element.
        std::int32_t l = p - 1;
        while (l != 0 && e[l] != 0) {
            if (std::fabs(e[l]) <= eps * (std::fabs(s[l]) + std::fabs(s[l + 1])))
                e[l] = 0;
            else
                l = l - 1;
        }
        // Convergence: s_p is final.
        if (l == p - 1) {
            PlaceConverged(work, p, mm);
            budget = 60;
            p = p - 1;
            continue;
        }
        // Search for a negligible diagonal element between l and p.
        std::int32_t ls = p;
        while (ls > l && s[ls] != 0) {
            const Extended test =
                (ls != p ? std::fabs(e[ls]) : 0.0L) + (ls != l + 1 ? std::fabs(e[ls - 1]) : 0.0L);
            if (std::fabs(s[ls]) <= eps * test)
                s[ls] = 0;
            else
                ls = ls - 1;
        }
        if (ls == l) {
            QrStep(work, l + 1, p);
            budget = budget - 1;
        } else if (ls == p) {
            DeflateLast(work, l + 1, p);
        } else {
            SplitAt(work, ls + 1, p);
        }
    }
}

// ---- Copies in and out ------------------------------------------------------------------

// The transposes between the caller's matrices and the working copies run in square tiles, so
// that the rows read and the columns written both stay in cache.
constexpr std::int32_t kTile = 32;

// a[j][i] = A(i, j) for the m x n matrix A.  Returns false when stopped.
bool CopyIn(const RCOMat& A, SvdWork& work) {
    for (std::int32_t i0 = 1; i0 <= work.m; i0 += kTile) {
        if (work.exec.stopRequested()) return false;
        const std::int32_t i1 = std::min(work.m, i0 + kTile - 1);
        for (std::int32_t j0 = 1; j0 <= work.n; j0 += kTile) {
            const std::int32_t j1 = std::min(work.n, j0 + kTile - 1);
            for (std::int32_t i = i0; i <= i1; ++i)
                for (std::int32_t j = j0; j <= j1; ++j) work.a[j][i] = A[i - 1][j - 1];
        }
    }
    return true;
}

// S into A (m x n): s(1..k) on the diagonal, e(1..k-1) above it (and e(k) in position
// (k, k+1) when m < n), k = min(m, n), every other element 0; with vectors, U transposed in
// place (its rows beyond k were cleared on entry and become its columns beyond k; V is
// already in place).  Returns false when stopped.
bool WriteResult(const SvdWork& work, RCOMat& A, RCOMat* U) {
    const std::int32_t m = work.m, n = work.n, k = work.ncu;
    for (std::int32_t i = 0; i < m; ++i) std::fill(A[i].begin(), A[i].begin() + n, 0.0L);
    for (std::int32_t i = 1; i <= k - 1; ++i) {
        A[i - 1][i - 1] = work.s[i];
        A[i - 1][i] = work.e[i];
    }
    A[k - 1][k - 1] = work.s[k];
    if (m < n) A[k - 1][k] = work.e[k];
    if (U == nullptr) return true;
    // Tiles on and above the diagonal exchange with their mirror images.
    for (std::int32_t i0 = 0; i0 < m; i0 += kTile) {
        if (work.exec.stopRequested()) return false;
        const std::int32_t i1 = std::min(m, i0 + kTile);
        for (std::int32_t j0 = i0; j0 < m; j0 += kTile) {
            const std::int32_t j1 = std::min(m, j0 + kTile);
            for (std::int32_t i = i0; i < i1; ++i)
                for (std::int32_t j = std::max(j0, i + 1); j < j1; ++j)
                    std::swap((*U)[i][j], (*U)[j][i]);
        }
    }
    return true;
}

}  // namespace

// MatSVD: A = U*S*V.
//
//   A    m x n, in: the matrix; out: S.  S(i, i) = s_i for i = 1..k, k = min(m, n), in
//        decreasing order, S(i, i+1) = e_i for i = 1..k-1 (and S(k, k+1) = e_k when m < n),
//        every other element 0.  After a converged call every e_i is 0.
//   U    m x m, sized by the caller: cleared on entry; columns 1..min(m, n) receive the left
//        singular vectors, columns n+1..m (when m > n) stay 0.
//   V    n x n, sized by the caller: receives the right singular vectors as rows (V is
//        returned transposed), so that A = U*S*V.
//   eps  relative tolerance of the negligibility tests (the commands pass 1e-15).
//   m, n rows and columns of A, both >= 1 (otherwise nothing is done and 1 is returned).
//   exec stop request, tested at least once per reflection, per QR step and per block of
//        columns or rows; the pool over which the reflections and rotations are split.
//
// Returns 1 when every singular value converged, 0 when 60 QR steps were spent on one
// singular value without convergence (A then holds the current s and e, U and V the
// current vectors).  It also returns 0, leaving the partial result the same way, as soon as
// an overflow, invalid operation or division by zero has raised the floating-point status
// flags, which the caller clears beforehand and reports; so the iteration ends on any
// input.  A stop request returns 0 with A, U and V in an unspecified state.  All arithmetic
// is extended; the bits do not depend on the pool or its size.
//
// Stages: bidiagonalisation, generation of U and of V, the QR sweep with the sorting of
// each converged value, then the result.  Cost for m >= n: about 2*m*n^2 - 2*n^3/3
// multiply-adds for the bidiagonalisation, half as many for U, 2*n^3/3 for V, then 6*(m + n)
// operations per rotation pair, p-l pairs per QR step and typically 2 to 3 steps per
// singular value: the sweep dominates.
std::int32_t MatSVD(RCOMat& A, RCOMat& U, RCOMat& V, Extended eps, std::int32_t m, std::int32_t n,
                    const Exec& exec) {
    if (m < 1 || n < 1) return 1;
    // U is cleared, so that no column outside the generated ones keeps what the caller's
    // matrix held before.  The generated columns are kept in the work copy meanwhile.
    for (std::int32_t i = 0; i < m; ++i) {
        if (i % 64 == 0 && exec.stopRequested()) return 0;
        std::fill(U[i].begin(), U[i].begin() + m, 0.0L);
    }

    SvdWork work(&U, &V, m, n, exec);
    if (!work.Allocate() || !CopyIn(A, work)) return 0;
    const std::int32_t p = Bidiagonalise(work);
    if (p == 0 || !GenerateVectors(work)) return 0;
    const std::int32_t result = Diagonalise(work, eps, p);
    if (exec.stopRequested() || !WriteResult(work, A, &U)) return 0;
    return result;
}

// MatSingularValues: S of A = U*S*V without U and V.
//
//   A    m x n, in: the matrix; out: S exactly as MatSVD leaves it, bit for bit.
//   eps, m, n, exec and the result as for MatSVD.
//
// The same stages without the generation of U and V and without the rotations and exchanges
// of their columns: about 2*m*n^2 - 2*n^3/3 multiply-adds for the bidiagonalisation (m >= n)
// and O(n) per QR step, a fraction of the decomposition's cost.
std::int32_t MatSingularValues(RCOMat& A, Extended eps, std::int32_t m, std::int32_t n,
                               const Exec& exec) {
    if (m < 1 || n < 1) return 1;
    SvdWork work(nullptr, nullptr, m, n, exec);
    if (!work.Allocate() || !CopyIn(A, work)) return 0;
    const std::int32_t p = Bidiagonalise(work);
    if (p == 0) return 0;
    const std::int32_t result = Diagonalise(work, eps, p);
    if (exec.stopRequested() || !WriteResult(work, A, nullptr)) return 0;
    return result;
}

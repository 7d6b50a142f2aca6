// Matrices in and out at 1000 x 1000: opening a file of each format (read from disk, parse,
// and write the box text in full precision), copying a result in each format (as shown and in
// full precision), and the shortest decimal of one value.  The values are seeded 80-bit
// results with full 64-bit significands, magnitudes 10^-30 to 10^30 and both signs: each
// needs about 20 digits, the slow case of reading and writing alike.  Each benchmark repeats
// and reports mean, median and deviation.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "matrix_io.h"
#include "result_export.h"
#include "shortest_decimal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kN = 1000;

Extended RandomValue(std::mt19937_64& rng) {
    Extended x = 0;
    const std::uint64_t m = rng() | (1ULL << 63);
    std::uint16_t se = static_cast<std::uint16_t>(16383 + static_cast<int>(rng() % 200) - 100);
    if (rng() & 1) se |= 0x8000;
    std::memcpy(&x, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
    return x;
}

const RCOMat& Sample() {
    static const RCOMat m = [] {
        std::mt19937_64 rng(2024);
        RCOMat s(kN, RCOVec(kN));
        for (auto& row : s)
            for (auto& x : row) x = RandomValue(rng);
        return s;
    }();
    return m;
}

const CommandResult& SampleResult() {
    static const CommandResult r = ExportMatrix("A", Sample(), kN, kN);
    return r;
}

ExportOptions Options(bool full) {
    ExportOptions o;
    o.fullPrecision = full;
    return o;
}

// The sample written as a file of the given format (full precision), in a temporary folder.
std::string SampleFile(MatrixFileFormat format) {
    const char* ext = format == MatrixFileFormat::Csv            ? "csv"
                      : format == MatrixFileFormat::Tsv          ? "tsv"
                      : format == MatrixFileFormat::MatrixMarket ? "mtx"
                                                                 : "txt";
    const fs::path dir =
        fs::temp_directory_path() / ("quillmark-bench-io-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / (std::string("sample.") + ext);
    std::string text;
    switch (format) {
        case MatrixFileFormat::Csv:
            text = ExportResult(SampleResult(), ExportFormat::Csv, Options(true));
            break;
        case MatrixFileFormat::Tsv:
            text = ExportResult(SampleResult(), ExportFormat::Tsv, Options(true));
            break;
        case MatrixFileFormat::MatrixMarket:
            text = "%%MatrixMarket matrix array real general\n1000 1000\n";
            for (int j = 0; j < kN; ++j)
                for (int i = 0; i < kN; ++i)
                    text += ShortestDecimal(
                                Sample()[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                                '.') +
                            "\n";
            break;
        case MatrixFileFormat::Text:
            text = MatrixToBoxText(Sample(), kN, kN, '.');
            break;
    }
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Open into a box: read the file, parse it, write the box text.
void BM_Open(benchmark::State& state) {
    const auto format = static_cast<MatrixFileFormat>(state.range(0));
    const std::string path = SampleFile(format);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const MatrixReadResult r = ReadMatrixFile(path, '.');
        if (!r.ok()) state.SkipWithError(r.error->Message().c_str());
        const std::string box = MatrixToBoxText(r.matrix, r.rows, r.cols, '.');
        bytes = box.size();
        benchmark::DoNotOptimize(box.data());
    }
    state.SetLabel(path.substr(path.rfind('.') + 1) + ", " +
                   std::to_string(fs::file_size(path) >> 20) + " MB file, " +
                   std::to_string(bytes >> 20) + " MB box text");
    fs::remove_all(fs::path(path).parent_path());
}

// Copy Result As: one 1000 x 1000 result in each format.
void BM_Copy(benchmark::State& state) {
    const auto format = static_cast<ExportFormat>(state.range(0));
    const bool full = state.range(1) != 0;
    const CommandResult& r = SampleResult();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = ExportResult(r, format, Options(full));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(std::string(ExportFormatName(format)) +
                   (full ? ", full precision, " : ", as shown, ") + std::to_string(bytes >> 20) +
                   " MB");
}

void BM_ShortestDecimal(benchmark::State& state) {
    const RCOVec& row = Sample()[7];
    char buf[kMaxShortestText];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShortestDecimalTo(buf, row[i], '.'));
        if (++i == row.size()) i = 0;
    }
}

constexpr int kReps = 5;

void OpenArgs(benchmark::internal::Benchmark* b) {
    for (const MatrixFileFormat f : {MatrixFileFormat::Text, MatrixFileFormat::Csv,
                                     MatrixFileFormat::Tsv, MatrixFileFormat::MatrixMarket})
        b->Arg(static_cast<int>(f));
}

void CopyArgs(benchmark::internal::Benchmark* b) {
    for (const ExportFormat f : {ExportFormat::Tsv, ExportFormat::Csv, ExportFormat::Octave,
                                 ExportFormat::NumPy, ExportFormat::LaTeX})
        for (int full : {0, 1}) b->Args({static_cast<int>(f), full});
    b->Args({static_cast<int>(ExportFormat::JsonLines), 1});
}

BENCHMARK(BM_Open)->Apply(OpenArgs)->Unit(benchmark::kMillisecond)->Repetitions(kReps);
BENCHMARK(BM_Copy)->Apply(CopyArgs)->Unit(benchmark::kMillisecond)->Repetitions(kReps);
BENCHMARK(BM_ShortestDecimal)->Repetitions(kReps);

}  // namespace

BENCHMARK_MAIN();

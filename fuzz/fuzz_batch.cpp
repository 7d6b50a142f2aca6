// Fuzz target: one input is one run of the batch tool on the calculator core.
//
// The input is six fields separated by NUL bytes (missing fields keep their defaults):
//   x NUL precision NUL separator NUL commands NUL text of A NUL text of B
// The separator is the field's first byte when it may be one, else '.'.  The commands are
// names separated by blanks: the buttons' names, "Clear", and "Save" (the Result box is
// then saved to a file, as --save does); other words are skipped.  A and B are file texts
// (any line ends); the text of B runs to the end and may hold NUL bytes itself.
//
// Beyond crashes and the sanitizers' findings, the target stops (abort) when
//  - inf or NaN is printed in the Result box,
//  - a save that reported no error left a file that is not the Result box, or left its
//    temporary file behind,
//  - the singular value decomposition of a finite A or B raises division by zero, or an
//    invalid operation that no overflow led to.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch.h"
#include "box_file.h"
#include "fp_guard.h"
#include "matrix.h"

namespace {

// Boxes larger than this are skipped: a fuzz run must stay at a few milliseconds.
constexpr std::int32_t kMaxSide = 40;
// The power commands multiply |n| - 1 times (no repeated squaring); inputs whose power
// costs more multiply-adds than this are skipped as well.
constexpr double kMaxPowerWork = 1e6;

// The exponent the power commands take from x: truncated toward zero, the low 32 bits read
// as a signed number; 0 when x is not a number in range (the command then reports it).
std::int64_t PowerExponent(const std::string& x, char separator) {
    Extended v = 0;
    if (!TryTextToExtended(x, separator, v) || !(v > -0x1p63L - 1 && v < 0x1p63L)) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_batch: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// A folder of its own for the saves, made once per process.
const std::string& SaveFolder() {
    static const std::string folder = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/quillmark-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a folder for the saves");
        return pattern;
    }();
    return folder;
}

bool SeparatorAllowed(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f || (c >= '0' && c <= '9')) return false;
    return std::strchr("+-eE\"", c) == nullptr;
}

bool PrintsInfOrNan(const Lines& lines) {
    for (const auto& line : lines) {
        std::string lower(line);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos)
            return true;
    }
    return false;
}

// The decomposition the Svd and Norm commands make, run on the box as it reads, when every
// element is finite.
void CheckSvd(const Lines& box, char separator, const char* name) {
    const std::int32_t m = CountRows(box), n = CountCols(box);
    if (m < 1 || n < 1) return;
    RCOMat A, U, V;
    SetSize(A, m, n);
    SetSize(U, m, m);
    SetSize(V, n, n);
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
        ParseMatrix(box, m, n, name, separator, A);
    } catch (const CalcError&) {
        return;  // not a matrix
    }
    if (std::fetestexcept(kFaultFlags)) return;  // an element beyond the range: not finite
    for (const auto& row : A)
        for (const Extended v : row)
            if (!std::isfinite(v)) return;
    std::feclearexcept(FE_ALL_EXCEPT);
    MatSVD(A, U, V, 1e-15L, m, n);
    // Elements near the end of the range may overflow (the command then reports the
    // overflow, and the invalid operations it leads to are its consequence); a division by
    // zero, or an invalid operation without an overflow before it, is a fault.
    const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    if (raised & FE_DIVBYZERO)
        Fail(std::string("the SVD of the finite ") + name + " divided by zero");
    if ((raised & FE_INVALID) && !(raised & FE_OVERFLOW))
        Fail(std::string("the SVD of the finite ") + name + " raised an invalid operation");
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void CheckSaveFolder(const std::string& folder, bool saved, const std::string& path,
                     const Lines& lines) {
    if (saved) {
        std::string expected;
        for (const auto& line : lines) expected += line + "\r\n";
        if (ReadFile(path) != expected) Fail("the saved file is not the Result box");
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) Fail("the save folder is gone");
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "result.txt") {
            closedir(dir);
            Fail("a save left " + name + " behind");
        }
    }
    closedir(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (fields.size() < 5) {
        const std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos) break;
        fields.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    if (start <= input.size()) fields.push_back(input.substr(start));

    BatchJob job;
    if (fields.size() > 0) job.x = std::string(fields[0]);
    if (fields.size() > 1) job.precision = std::string(fields[1]);
    if (fields.size() > 2 && !fields[2].empty() && SeparatorAllowed(fields[2][0]))
        job.separator = fields[2][0];
    const std::string save = SaveFolder() + "/result.txt";
    bool svd = false;
    if (fields.size() > 3) {
        std::istringstream words{std::string(fields[3])};
        for (std::string word; words >> word && job.commands.size() < 12;) {
            if (word == "Save") {
                job.save = save;
            } else if (IsBatchCommand(word)) {
                svd |= word.starts_with("Svd(") || word.starts_with("Norm(") || word == "AuTo";
                job.commands.push_back(word);
            }
        }
    }
    if (fields.size() > 4) job.a = SplitFileLines(fields[4]);
    if (fields.size() > 5) job.b = SplitFileLines(fields[5]);
    std::int32_t side = 3;  // the start contents
    for (const auto& box : {job.a, job.b}) {
        if (!box) continue;
        if (CountRows(*box) > kMaxSide || CountCols(*box) > kMaxSide) return -1;
        side = std::max(side, CountRows(*box));
    }
    const double power =
        static_cast<double>(std::abs(PowerExponent(job.x.value_or("1"), job.separator)));
    if (power * side * side * side > kMaxPowerWork) return -1;

    TForm1 form;
    bool reported = false;
    RunBatch(form, job, [&](const std::string&) { reported = true; });

    if (PrintsInfOrNan(form.RichEdit3)) Fail("inf or NaN printed in the Result box");
    if (job.save) {
        // Saved (or not) last: a report then may still come from a command, so the file is
        // compared whenever it exists.
        const bool exists = access(save.c_str(), F_OK) == 0;
        CheckSaveFolder(SaveFolder(), exists, save, form.RichEdit3);
        if (exists) unlink(save.c_str());
    }
    (void)reported;
    if (svd) {
        CheckSvd(form.RichEdit1, form.DecimalSeparator, "Matrix(A)");
        CheckSvd(form.RichEdit2, form.DecimalSeparator, "Matrix(B)");
    }
    return 0;
}

// Writing results for other programs: the exact text of each format, every format read back
// to the same 80-bit values, the JSON parsed by Python and matched with the Result box, and
// the Octave and NumPy forms evaluated in NumPy.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc_error.h"
#include "calculator_test_support.h"
#include "matrix_io.h"
#include "number_format.h"
#include "result_export.h"
#include "shortest_decimal.h"
#include "text_input.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// Compares the ten bytes that hold the significand, sign and exponent, so -0 differs from 0 and a
// value read back must match in every bit, not only by ==.
bool SameBits(Extended a, Extended b) {
    return std::memcmp(&a, &b, 10) == 0;
}

ExportOptions Shown(Extended scale = 1000, char sep = '.') {
    ExportOptions o;
    o.scale = scale;
    o.sep = sep;
    return o;
}

// Values in full precision: text that reads back to the same bits, such as 0.33333333333333333334
// for 1/3; the round trips below depend on this.
ExportOptions Full(char sep = '.') {
    ExportOptions o;
    o.fullPrecision = true;
    o.sep = sep;
    return o;
}

// An LU result of two named parts, L = [1 0; 0.5 1] and U = [2 1; 0 1.5], so each format must
// write both parts under their names.
CommandResult Lu() {
    return ExportFactors("LU(A)", CommandKind::LU, {{1, 0}, {0.5L, 1}}, {{2, 1}, {0, 1.5L}}, 2, 2);
}

// Eigenvalues given as separate real and imaginary lists: 1-2i, 1+2i, 3 and 0. The last two have
// zero imaginary parts and are written as plain reals.
CommandResult Eigen() {
    return ExportEigen("Eig(A)", {1, 1, 3, 0}, {-2, 2, 0, 0});
}

// One exact export: the result, written in format with options, must equal text byte for byte.
struct TextCase {
    const char* name;
    CommandResult result;
    ExportFormat format;
    ExportOptions options;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << c.name;
}

using E = ExportFormat;

// Worked: with ',' as the decimal separator, CSV switches its delimiter to ';' (CsvDecimalComma),
// while a one-column CSV has no delimiter and quotes each value that holds a comma instead. Octave
// keeps '.' under Shown(1000, ','). NumPy writes -0 as -0.0 but 0 as 0. Empty results take each
// language's empty form: [] or zeros(2, 0) in Octave, np.zeros((0, 0)) in NumPy, and nothing or
// bare line breaks in TSV. An error becomes a comment line in Octave and NumPy.
const TextCase kTexts[] = {
    {"TsvMatrix", ExportMatrix("A", {{1, 2}, {3, 4.5L}}, 2, 2), E::Tsv, Shown(), "1\t2\n3\t4.5\n"},
    {"CsvMatrix", ExportMatrix("A", {{1, 2}, {3, 4.5L}}, 2, 2), E::Csv, Shown(), "1,2\n3,4.5\n"},
    {"CsvDecimalComma", ExportMatrix("A", {{1, 2}, {3, 4.5L}}, 2, 2), E::Csv, Shown(1000, ','),
     "1;2\n3;4,5\n"},
    {"TsvDecimalComma", ExportMatrix("A", {{-0.25L}}, 1, 1), E::Tsv, Shown(1000, ','), "-0,25\n"},
    {"OctaveMatrix", ExportMatrix("A", {{1, 2}, {3, 4.5L}}, 2, 2), E::Octave, Shown(1000, ','),
     "[1 2; 3 4.5]\n"},
    {"NumPyMatrix", ExportMatrix("A", {{1, 2}, {3, 4.5L}}, 2, 2), E::NumPy, Shown(),
     "np.array([[1, 2], [3, 4.5]])\n"},
    {"LaTeXMatrix", ExportMatrix("A", {{1, 2}, {3, 4.5L}}, 2, 2), E::LaTeX, Shown(),
     "\\begin{bmatrix}\n1 & 2 \\\\\n3 & 4.5\n\\end{bmatrix}\n"},
    {"TopLeftBlockOnly", ExportMatrix("A", {{1, 2, 9}, {3, 4, 9}, {9, 9, 9}}, 2, 2), E::Octave,
     Shown(), "[1 2; 3 4]\n"},
    {"AsShown", ExportMatrix("A", {{1.0L / 3, -2.0L / 3}}, 1, 2), E::Octave, Shown(),
     "[0.333 -0.667]\n"},
    {"FullPrecision", ExportMatrix("A", {{1.0L / 3, -2.0L / 3}}, 1, 2), E::Octave, Full(),
     "[0.33333333333333333334 -0.6666666666666666667]\n"},
    {"ExponentMode", ExportMatrix("A", {{1234.56L, -0.001L}}, 1, 2), E::Octave, Shown(0),
     "[1.235E+003 -1.000E-003]\n"},
    {"LaTeXExponentMode", ExportMatrix("A", {{1234.56L, -0.001L}}, 1, 2), E::LaTeX, Shown(0),
     "\\begin{bmatrix}\n1.235 \\times 10^{3} & -1.000 \\times 10^{-3}\n\\end{bmatrix}\n"},
    {"LaTeXFullPrecision", ExportMatrix("A", {{1.5e-7L}}, 1, 1), E::LaTeX, Full(),
     "\\begin{bmatrix}\n1.5 \\times 10^{-7}\n\\end{bmatrix}\n"},
    {"NumPyNegativeZero", ExportMatrix("A", {{-0.0L, 0.0L}}, 1, 2), E::NumPy, Full(),
     "np.array([[-0.0, 0]])\n"},
    {"OctaveNegativeZero", ExportMatrix("A", {{-0.0L}}, 1, 1), E::Octave, Full(), "[-0]\n"},
    {"OctaveEmpty", ExportMatrix("A", {}, 0, 0), E::Octave, Shown(), "[]\n"},
    {"OctaveRowsWithoutColumns", ExportMatrix("A", {{}, {}}, 2, 0), E::Octave, Shown(),
     "zeros(2, 0)\n"},
    {"NumPyEmpty", ExportMatrix("A", {}, 0, 0), E::NumPy, Shown(), "np.zeros((0, 0))\n"},
    {"LaTeXEmpty", ExportMatrix("A", {}, 0, 0), E::LaTeX, Shown(),
     "\\begin{bmatrix}\\end{bmatrix}\n"},
    {"TsvEmpty", ExportMatrix("A", {}, 0, 0), E::Tsv, Shown(), ""},
    {"TsvRowsWithoutColumns", ExportMatrix("A", {{}, {}}, 2, 0), E::Tsv, Shown(), "\n\n"},
    {"OctaveParts", Lu(), E::Octave, Shown(), "L = [1 0; 0.5 1];\nU = [2 1; 0 1.5];\n"},
    {"NumPyParts", Lu(), E::NumPy, Shown(),
     "L = np.array([[1, 0], [0.5, 1]])\nU = np.array([[2, 1], [0, 1.5]])\n"},
    {"TsvParts", Lu(), E::Tsv, Shown(), "L\n1\t0\n0.5\t1\n\nU\n2\t1\n0\t1.5\n"},
    {"LaTeXParts", Lu(), E::LaTeX, Shown(),
     "L = \\begin{bmatrix}\n1 & 0 \\\\\n0.5 & 1\n\\end{bmatrix},\\quad\n"
     "U = \\begin{bmatrix}\n2 & 1 \\\\\n0 & 1.5\n\\end{bmatrix}\n"},
    {"SvdPartNames", ExportSvd("Svd(A)", {{1}}, {{2, 0}}, {{3, 0}, {0, 4}}, 1, 2), E::Octave,
     Shown(), "U = [1];\nS = [2 0];\nV = [3 0; 0 4];\n"},
    {"CholeskyPartNames", ExportFactors("Chol(A)", CommandKind::Cholesky, {{1}}, {{4}}, 1, 1),
     E::Octave, Shown(), "L = [1];\nD = [4];\n"},
    {"QrPartNames", ExportFactors("QR(A)", CommandKind::QR, {{1}}, {{4}}, 1, 1), E::NumPy, Shown(),
     "Q = np.array([[1]])\nR = np.array([[4]])\n"},
    {"OctaveEigenvalues", Eigen(), E::Octave, Shown(), "[1-2i; 1+2i; 3; 0]\n"},
    {"NumPyEigenvalues", Eigen(), E::NumPy, Shown(),
     "np.array([complex(1, -2), complex(1, 2), 3, 0])\n"},
    {"LaTeXEigenvalues", Eigen(), E::LaTeX, Shown(),
     "\\begin{bmatrix}\n1 - 2i \\\\\n1 + 2i \\\\\n3 \\\\\n0\n\\end{bmatrix}\n"},
    {"TsvEigenvalues", Eigen(), E::Tsv, Shown(), "1-2i\n1+2i\n3\n0\n"},
    // A tiny imaginary part keeps the complex form, with the text the Result box shows.
    {"EigenvalueTinyImaginary", ExportEigen("Eig(A)", {0.5}, {-1e-20}), E::Octave, Shown(),
     "[0.5+0i]\n"},
    {"NoEigenvalues", ExportEigen("Eig(A)", {}, {}), E::NumPy, Shown(), "np.zeros(0)\n"},
    {"TsvScalar", ExportScalar("Det(A)", 3.5L), E::Tsv, Shown(), "3.5\n"},
    {"LaTeXScalar", ExportScalar("Det(A)", -2e20L), E::LaTeX, Full(), "-2 \\times 10^{20}\n"},
    {"CsvOneColumnQuotesDecimalCommas", ExportMatrix("A", {{1.5L}, {2}}, 2, 1), E::Csv,
     Shown(1000, ','), "\"1,5\"\n2\n"},
    {"CsvEigenvaluesDecimalComma", ExportEigen("Eig(A)", {0.5}, {-1.5}), E::Csv, Shown(1000, ','),
     "\"0,5-1,5i\"\n"},
    {"TsvDimension", ExportDimension("Dim(A)", 3, 4), E::Tsv, Shown(), "3\t4\n"},
    {"CsvDimension", ExportDimension("Dim(A)", 3, 4), E::Csv, Shown(1000, ','), "3;4\n"},
    {"OctaveDimension", ExportDimension("Dim(A)", 3, 4), E::Octave, Shown(), "[3 4]\n"},
    {"NumPyDimension", ExportDimension("Dim(A)", 3, 4), E::NumPy, Shown(), "(3, 4)\n"},
    {"LaTeXDimension", ExportDimension("Dim(A)", 3, 4), E::LaTeX, Shown(), "3 \\times 4\n"},
    {"OctaveError", ExportError("inv(A)", CommandKind::Matrix, "Floating point overflow."),
     E::Octave, Shown(), "% Error: Floating point overflow.\n"},
    {"NumPyError", ExportError("inv(A)", CommandKind::Matrix, "Floating point overflow."), E::NumPy,
     Shown(), "# Error: Floating point overflow.\n"},
    {"TsvError", ExportError("inv(A)", CommandKind::Matrix, "Floating point overflow."), E::Tsv,
     Shown(), "Error: Floating point overflow.\n"},
};

class ExportText : public ::testing::TestWithParam<TextCase> {};

// The whole output is compared, final line break included.
TEST_P(ExportText, Exactly) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ExportResult(c.result, c.format, c.options), c.text);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportText, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportResult, LabelsStartEachResult) {
    ExportOptions o = Shown();
    // With label set, the command comes first on its own line: a % comment in Octave and LaTeX, a
    // # comment in NumPy, and plain text in TSV and CSV.
    o.label = true;
    const CommandResult r = ExportScalar("Trace(A)", 6);
    EXPECT_EQ(ExportResult(r, E::Octave, o), "% Trace(A)\n6\n");
    EXPECT_EQ(ExportResult(r, E::NumPy, o), "# Trace(A)\n6\n");
    EXPECT_EQ(ExportResult(r, E::LaTeX, o), "% Trace(A)\n6\n");
    EXPECT_EQ(ExportResult(r, E::Tsv, o), "Trace(A)\n6\n");
    // CSV quotes a label that holds the delimiter or a quote.
    EXPECT_EQ(ExportResult(ExportScalar("x,\"y\"", 6), E::Csv, o), "\"x,\"\"y\"\"\"\n6\n");
    // With ',' as the decimal separator, CSV's delimiter is ';', so now a label holding ';' is
    // quoted.
    o.sep = ',';
    EXPECT_EQ(ExportResult(ExportScalar("x;y", 6), E::Csv, o), "\"x;y\"\n6\n");
    EXPECT_EQ(ExportResult(ExportError("inv(A)", CommandKind::Matrix, "Singular."), E::Octave,
                           [] {
                               ExportOptions l;
                               l.label = true;
                               return l;
                           }()),
              "% inv(A)\n% Error: Singular.\n");
    // A line break in an error (a pasted field) stays inside the one comment line.
    EXPECT_EQ(ExportResult(ExportError("A", CommandKind::Matrix, "'1\r\n2' is not a number."),
                           E::NumPy, Shown()),
              "# Error: '1  2' is not a number.\n");
}

// An infinite value makes every format throw the calculator's invalid-operation error, JSON lines
// included.
TEST(ExportResult, ValueThatIsNotFiniteIsAFault) {
    const CommandResult r = ExportScalar("x", std::numeric_limits<Extended>::infinity());
    for (const ExportFormat f : {E::Tsv, E::Csv, E::Octave, E::NumPy, E::LaTeX, E::JsonLines}) {
        try {
            ExportResult(r, f, Full());
            // Reached only if nothing was thrown; names the format that wrote the value.
            ADD_FAILURE() << ExportFormatName(f);
        } catch (const CalcError& e) {
            EXPECT_EQ(e.message(), "Invalid floating point operation");
        }
    }
}

TEST(ExportFormatName, NamesRoundTrip) {
    // Each name must map to a format whose name is that same text again.
    for (const char* name : {"tsv", "csv", "octave", "numpy", "latex", "json"}) {
        const auto f = ExportFormatFromName(name);
        ASSERT_TRUE(f.has_value()) << name;
        EXPECT_EQ(ExportFormatName(*f), name);
    }
    // Matching is exact: an unknown name and the upper-case "JSON" give no format.
    EXPECT_FALSE(ExportFormatFromName("text").has_value());
    EXPECT_FALSE(ExportFormatFromName("JSON").has_value());
}

TEST(ResultToJsonLine, Layout) {
    // Each result is one JSON object on one line, with command, kind and parts. Each number is a
    // string that reads back in full precision, while shapes and dimension values are JSON
    // integers. A scalar part has shape [] and a "value" field, the others a "values" array, and
    // eigenvalues are objects with "re" and "im".
    EXPECT_EQ(ResultToJsonLine(Lu()),
              "{\"command\":\"LU(A)\",\"kind\":\"lu\",\"parts\":["
              "{\"name\":\"L\",\"type\":\"matrix\",\"shape\":[2,2],\"values\":[[\"1\",\"0\"],[\"0."
              "5\",\"1\"]]},"
              "{\"name\":\"U\",\"type\":\"matrix\",\"shape\":[2,2],\"values\":[[\"2\",\"1\"],["
              "\"0\",\"1.5\"]]}"
              "]}\n");
    EXPECT_EQ(ResultToJsonLine(ExportScalar("Det(A)", 1.0L / 3)),
              "{\"command\":\"Det(A)\",\"kind\":\"scalar\",\"parts\":[{\"name\":\"\",\"type\":"
              "\"scalar\",\"shape\":[],\"value\":\"0.33333333333333333334\"}]}\n");
    EXPECT_EQ(ResultToJsonLine(ExportDimension("Dim(B)", 2, 0)),
              "{\"command\":\"Dim(B)\",\"kind\":\"dimension\",\"parts\":[{\"name\":\"\",\"type\":"
              "\"dimension\",\"shape\":[2],\"values\":[2,0]}]}\n");
    EXPECT_EQ(ResultToJsonLine(ExportEigen("Eig(A)", {1, -0.5}, {-2, 0})),
              "{\"command\":\"Eig(A)\",\"kind\":\"eigenvalues\",\"parts\":[{\"name\":\"\",\"type\":"
              "\"eigenvalues\",\"shape\":[2],\"values\":[{\"re\":\"1\",\"im\":\"-2\"},"
              "{\"re\":\"-0.5\",\"im\":\"0\"}]}]}\n");
    EXPECT_EQ(
        ResultToJsonLine(ExportMatrix("A", {}, 0, 0)),
        "{\"command\":\"A\",\"kind\":\"matrix\",\"parts\":[{\"name\":\"\",\"type\":\"matrix\","
        "\"shape\":[0,0],\"values\":[]}]}\n");
    // A label that looks like the matrix values' key stays a label.
    const Json tricky = Json::parse(
        ResultToJsonLine(ExportFactors(",\"values\":0}", CommandKind::LU, {{2}}, {{3}}, 1, 1)));
    // Parsing shows the label was escaped, not spliced in: command keeps the whole label, and each
    // part keeps its own values.
    EXPECT_EQ(tricky["command"], ",\"values\":0}");
    EXPECT_EQ(tricky["parts"][0]["values"], Json::parse("[[\"2\"]]"));
    EXPECT_EQ(tricky["parts"][1]["values"], Json::parse("[[\"3\"]]"));
    // An error's text is kept; bytes that are not UTF-8 (a pasted field) become U+FFFD.
    EXPECT_EQ(
        ResultToJsonLine(
            ExportError("A", CommandKind::Matrix, "'\xff\"' is not a valid floating point value.")),
        "{\"command\":\"A\",\"kind\":\"matrix\",\"error\":\"'\xEF\xBF\xBD\\\"' is not a valid "
        "floating point value.\"}\n");
}

// ---- Round trips: every format written in full precision reads back bit for bit ----

RCOMat Sample(std::int32_t rows, std::int32_t cols, std::uint64_t seed) {
    // Row-major: the eight specials first, then random normal 80-bit values with a random sign,
    // exponents from -1000 to 999 and full 64-bit significands, more than a double holds, so exact
    // round trips need the full 80-bit text.
    std::mt19937_64 rng(seed);
    const Extended specials[] = {-0.0L,         1e4900L, -1e-4900L, 0x1p-16445L,
                                 0x1.8p-16400L, 0.0L,    1.0L / 3,  -1e16L};
    RCOMat m(static_cast<std::size_t>(rows), RCOVec(static_cast<std::size_t>(cols)));
    std::size_t k = 0;
    for (auto& row : m)
        for (auto& x : row) {
            if (k < std::size(specials)) {
                x = specials[k++];
                continue;
            }
            std::uint64_t bits = rng() | (1ULL << 63);
            std::uint16_t se =
                static_cast<std::uint16_t>(16383 + static_cast<int>(rng() % 2000) - 1000);
            if (rng() % 2) se |= 0x8000;
            std::memcpy(&x, &bits, 8);
            std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
        }
    return m;
}

struct Shape {
    std::int32_t rows, cols;
};
// 0 x 0 is included so TSV, CSV and JSON must round-trip an empty matrix. 1 x 8 and 8 x 1 test a
// single row and a single column, the latter a CSV without a delimiter.
const Shape kShapes[] = {{0, 0}, {1, 1}, {1, 8}, {8, 1}, {6, 7}, {25, 30}};

// Sizes are checked first so the element loop stays inside got, and want must have at least rows x
// cols elements. On a mismatch the message shows the wanted value's shortest text.
void ExpectSame(const RCOMat& got, const RCOMat& want, std::int32_t rows, std::int32_t cols,
                const std::string& what) {
    ASSERT_EQ(got.size(), static_cast<std::size_t>(rows)) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), static_cast<std::size_t>(cols)) << what;
        for (std::size_t j = 0; j < got[i].size(); ++j)
            ASSERT_TRUE(SameBits(got[i][j], want[i][j]))
                << what << " at " << i << "," << j << ": " << ShortestDecimal(want[i][j], '.');
    }
}

// The numbers of a bracketed source text (Octave, NumPy, LaTeX) row by row: rows end at
// ';' (Octave), ']' (NumPy) or "\\" (LaTeX); the number texts are read with the calculator's
// conversion.
RCOMat NumbersOf(std::string text, ExportFormat f) {
    std::string rowEnd = f == E::Octave ? ";" : f == E::NumPy ? "]" : "\\\\";
    // Drops everything up to and including the first "([", so "np.array" adds no tokens and rows
    // end at each ']'.
    if (f == E::NumPy) text = text.substr(text.find("([") + 2);
    if (f == E::LaTeX) {
        // Keeps only the text between the first line, \begin{bmatrix}, and \end{bmatrix}.
        text = text.substr(text.find('\n') + 1, text.rfind("\\end") - text.find('\n') - 1);
        // "m \times 10^{e}" back to "mEe".
        for (std::size_t p; (p = text.find(" \\times 10^{")) != std::string::npos;) {
            // 12 is the length of " \times 10^{", so the exponent digits follow 'E' directly, and
            // the closing brace after them is erased next: "1.5 \times 10^{-7}" becomes "1.5E-7".
            text = text.substr(0, p) + 'E' + text.substr(p + 12);
            text.erase(text.find('}', p), 1);
        }
    }
    RCOMat m;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(rowEnd, pos);
        if (end == std::string::npos) end = text.size();
        std::string row = text.substr(pos, end - pos);
        // Brackets, commas, '&', parentheses and line breaks become blanks, leaving only number
        // tokens. A row left empty, such as the text after the final row end, adds nothing.
        for (char& ch : row)
            if (ch == '[' || ch == ']' || ch == ',' || ch == '&' || ch == '(' || ch == ')' ||
                ch == '\n')
                ch = ' ';
        RCOVec values;
        std::istringstream in(row);
        std::string token;
        while (in >> token) values.push_back(TextToExtended(token, '.'));
        if (!values.empty()) m.push_back(values);
        // When no row end was found, end is the text size and pos moves past it, ending the loop.
        pos = end + rowEnd.size();
    }
    return m;
}

TEST(RoundTrip, EveryFormatReadsBackBitForBit) {
    for (const Shape s : kShapes) {
        // The seed is rows * 31 + cols, for example 193 for 6 x 7.
        const RCOMat m = Sample(s.rows, s.cols, static_cast<std::uint64_t>(s.rows * 31 + s.cols));
        const CommandResult r = ExportMatrix("A", m, s.rows, s.cols);
        const std::string shape = std::to_string(s.rows) + "x" + std::to_string(s.cols);
        for (const char sep : {'.', ','}) {
            for (const auto& [format, fileFormat] : {std::pair{E::Tsv, MatrixFileFormat::Tsv},
                                                     std::pair{E::Csv, MatrixFileFormat::Csv}}) {
                const std::string text = ExportResult(r, format, Full(sep));
                // The reader always gets '.', whatever sep wrote, so it must recognize a decimal
                // comma by itself: from the tab in TSV, and in CSV from the ';' delimiter or the
                // quotes of a one-column file.
                const MatrixReadResult back = ParseMatrixFileText(text, fileFormat, "f", '.');
                ASSERT_TRUE(back.ok()) << back.error->Message();
                ExpectSame(back.matrix, m, s.rows, s.cols,
                           std::string(ExportFormatName(format)) + " " + shape + " sep " + sep);
            }
        }
        // Only non-empty matrices: the empty forms, such as np.zeros((0, 0)), are calls or bare
        // brackets with no rows for NumbersOf to read.
        if (s.rows > 0) {
            for (const ExportFormat f : {E::Octave, E::NumPy, E::LaTeX})
                ExpectSame(NumbersOf(ExportResult(r, f, Full(',')), f), m, s.rows, s.cols,
                           std::string(ExportFormatName(f)) + " " + shape);
        }
        // The values come back from their JSON strings, so the full 80-bit value survives however
        // a JSON reader treats numbers.
        const Json j = Json::parse(ResultToJsonLine(r));
        const Json& part = j["parts"][0];
        // shape must give the sizes even for 0 x 0, where values is an empty array.
        ASSERT_EQ(part["shape"], Json::array({s.rows, s.cols}));
        RCOMat fromJson;
        for (const Json& row : part["values"]) {
            RCOVec values;
            for (const Json& v : row) values.push_back(TextToExtended(v.get<std::string>(), '.'));
            fromJson.push_back(values);
        }
        ExpectSame(fromJson, m, s.rows, s.cols, "json " + shape);
    }
}

// Eigenvalues come in as doubles. The real parts are integers below 2^53 scaled by 2^-150 to 2^49.
// Every third imaginary part is zero, and the others are minus an integer below 2^53 times 2^-60.
TEST(RoundTrip, EigenvaluesAndScalarsReadBack) {
    std::mt19937_64 rng(5);
    std::vector<double> re, im;
    for (int k = 0; k < 50; ++k) {
        re.push_back(
            std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150));
        im.push_back(k % 3 == 0 ? 0.0 : -std::ldexp(static_cast<double>(rng() >> 11), -60));
    }
    re.push_back(5e-324);  // a double denormal, widened exactly
    im.push_back(-5e-324);
    const Json j = Json::parse(ResultToJsonLine(ExportEigen("Eig(A)", re, im)));
    const Json& values = j["parts"][0]["values"];
    ASSERT_EQ(values.size(), re.size());
    for (std::size_t k = 0; k < re.size(); ++k) {
        // re[k] widens exactly from double to Extended, so each string must read to that widened
        // value.
        EXPECT_TRUE(SameBits(TextToExtended(values[k]["re"].get<std::string>(), '.'), re[k]));
        EXPECT_TRUE(SameBits(TextToExtended(values[k]["im"].get<std::string>(), '.'), im[k]));
    }
    // Octave's complex literals split at the sign between the parts.
    const std::string octave = ExportResult(ExportEigen("Eig(A)", re, im), E::Octave, Full());
    // Drops the leading '[' and the trailing "]\n", leaving items separated by ';'.
    std::istringstream in(octave.substr(1, octave.size() - 3));
    std::string item;
    for (std::size_t k = 0; std::getline(in, item, ';'); ++k) {
        // Items after the first begin with the blank that follows ';'.
        if (item[0] == ' ') item.erase(0, 1);
        std::size_t split = item.size();
        if (item.back() == 'i') {
            // The imaginary part starts at the last sign before the final 'i'. A sign right after
            // 'E' belongs to an exponent, so the search goes further left. For "1.5E-3-2E+5i" it
            // first finds the '+' at index 9, sees 'E' before it, and settles on the '-' at index
            // 6, giving "1.5E-3" and "-2E+5".
            split = item.find_last_of("+-", item.size() - 2);
            while (split > 0 && (item[split - 1] == 'E'))
                split = item.find_last_of("+-", split - 2);
        }
        EXPECT_TRUE(SameBits(TextToExtended(item.substr(0, split), '.'), re[k])) << item;
        // An item without 'i' is real only, and its zero imaginary part is not checked.
        if (split < item.size()) {
            EXPECT_TRUE(
                SameBits(TextToExtended(item.substr(split, item.size() - split - 1), '.'), im[k]))
                << item;
        }
    }
    // A value far below the range of double with a long significand; the scalar's string must
    // carry all of it.
    const Extended x = 0x1.23456789abcdefp-14000L;
    const Json s = Json::parse(ResultToJsonLine(ExportScalar("Det(A)", x)));
    EXPECT_TRUE(SameBits(TextToExtended(s["parts"][0]["value"].get<std::string>(), '.'), x));
}

// ---- The result store of real commands ----

struct StoreCase {
    // label is the command text passed to ExportOf, which must also be the Result box heading.
    // handler is the TForm1 member that s.Click runs. kind is the expected CommandKind, compared
    // as an integer.
    const char* label;
    void (TForm1::*handler)();
    std::int32_t kind;
};

// The Result box lines of one result, laid out from its JSON values: each value read back,
// formatted as the box formats it.
Lines LinesFromJson(const Json& j, Extended scale) {
    auto shown = [&](const Json& v) {
        return FormatNumber(TextToExtended(v.get<std::string>(), '.'), scale, '.');
    };
    auto field = [&](const Json& v) { return Cells({shown(v).c_str()}).substr(1); };
    // The box begins with "command=" and an empty line, and every value line is appended below.
    Lines lines = {j["command"].get<std::string>() + "=", ""};
    for (const Json& part : j["parts"]) {
        const std::string type = part["type"];
        // Named parts such as L and U get an indented "name:" heading and an empty line; unnamed
        // parts start right away.
        if (!part["name"].get<std::string>().empty()) {
            lines.push_back("   " + part["name"].get<std::string>() + ":");
            lines.push_back("");
        }
        if (type == "matrix") {
            // Each row goes onto the empty last line.
            for (const Json& row : part["values"]) {
                // Each element is a blank and its field, appended to the last, empty line; a new
                // empty line then follows.
                for (const Json& v : row) lines.back().append(1, ' ').append(field(v));
                lines.push_back("");
            }
        } else if (type == "scalar") {
            lines.push_back("   " + field(part["value"]));
            lines.push_back("");
        } else if (type == "dimension") {
            // A dimension shows as rows*cols after seven blanks, for example "       3*3" for the
            // 3 x 3 A.
            lines.push_back("       " + std::to_string(part["values"][0].get<int>()) + "*" +
                            std::to_string(part["values"][1].get<int>()));
            lines.push_back("");
        } else {
            // Eigenvalues: an empty line, then one line per value, with '+', the imaginary field
            // and 'i' added only when the imaginary part is not zero.
            lines.push_back("");
            for (const Json& v : part["values"]) {
                const Extended im = TextToExtended(v["im"].get<std::string>(), '.');
                std::string line(1, ' ');
                line.append(field(v["re"]));
                if (im != 0) line.append(1, '+').append(field(v["im"])).append(1, 'i');
                lines.push_back(line);
            }
            lines.push_back("");
        }
    }
    return lines;
}

TEST(ExportOf, JsonMatchesTheResultBox) {
    const StoreCase cases[] = {
        {"A", &TForm1::SpeedButton1Click, 0},        {"inv(A)", &TForm1::SpeedButton6Click, 0},
        {"Det(A)", &TForm1::SpeedButton32Click, 1},  {"Dim(A)", &TForm1::SpeedButton19Click, 2},
        {"QR(A)", &TForm1::SpeedButton26Click, 3},   {"LU(A)", &TForm1::SpeedButton29Click, 4},
        {"Chol(A)", &TForm1::SpeedButton31Click, 5}, {"Svd(A)", &TForm1::SpeedButton41Click, 6},
        {"Eig(A)", &TForm1::SpeedButton33Click, 7},  {"Eig(B)", &TForm1::SpeedButton43Click, 7},
    };
    // A is symmetric with leading minors 4, 19 and 70, so it is positive definite, as Chol(A)
    // needs.
    Session s;
    s.SetA({"4 1 2", "1 5 3", "2 3 6"});
    s.SetB({"0 -1 0", "1 0 0", "0 0 2"});  // eigenvalues i, -i, 2
    for (const StoreCase& c : cases) {
        const Lines shown = s.Click(c.handler);
        // A failing command would leave no result to compare, so each must succeed.
        ASSERT_TRUE(s.errors.empty()) << c.label;
        ASSERT_TRUE(s.form.LastResult.has_value()) << c.label;
        // ExportOf turns the form's stored LastResult into the CommandResult the exporters take.
        const CommandResult r = ExportOf(c.label, *s.form.LastResult);
        EXPECT_EQ(static_cast<std::int32_t>(r.kind), c.kind);
        const Json j = Json::parse(ResultToJsonLine(r));
        // The JSON values, laid out at the form's PrecisionScale, must give exactly the lines the
        // Result box showed, so the JSON holds the same values the box displays.
        EXPECT_EQ(LinesFromJson(j, s.form.PrecisionScale), shown) << c.label;
    }
}

// ---- Python: the JSON module, and NumPy evaluating the Octave and NumPy forms ----

struct ScriptRun {
    // -1 means popen failed or the interpreter did not exit normally; otherwise it is the exit
    // code.
    int status = -1;
    std::string output;
};

class Python : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quillmark-export-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Writes the script beside the input and runs it with the input path as its only argument. It
    // captures stdout and stderr together (2>&1) so a traceback appears in the failure message.
    ScriptRun Python3(const std::string& script, const fs::path& input) {
        const fs::path py = Write("check.py", script);
        // Debian's python3 (with python3-numpy) before any other on the PATH.
        const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
        // The paths are wrapped in single quotes for the shell, which holds only while they
        // contain no single quote.
        const std::string cmd = python + " '" + py.string() + "' '" + input.string() + "' 2>&1";
        ScriptRun run;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        if (pipe == nullptr) return run;
        char buf[4096];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, got);
        const int raw = ::pclose(pipe);
        // WIFEXITED and WEXITSTATUS decode that status; a process ended by a signal gives -1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return run;
    }
    fs::path dir_;
};

// Python prints each object's command, kind and parts in one line: name, type, shape and the
// value strings, which must be exactly those of the results.
TEST_F(Python, JsonLinesParseWithTheJsonModule) {
    const std::vector<CommandResult> results = {
        Lu(),
        ExportMatrix("A", Sample(3, 4, 9), 3, 4),
        ExportScalar("Det(A)", -1e-4900L),
        ExportDimension("Dim(A)", 3, 4),
        ExportEigen("Eig(A)", {0.5, 0.5}, {0.8660254037844386, -0.8660254037844386}),
        ExportMatrix("A'", {}, 0, 0),
        ExportError("inv(A)", CommandKind::Matrix, "Floating point division by zero."),
    };
    std::string jsonl, expected;
    for (const CommandResult& r : results) {
        jsonl += ResultToJsonLine(r);
        // Builds in parallel the line the script must print for this result: the same words joined
        // by single blanks.
        std::vector<std::string> words = {r.command};
        switch (r.kind) {
            case CommandKind::LU:
                words.push_back("lu");
                break;
            case CommandKind::Scalar:
                words.push_back("scalar");
                break;
            case CommandKind::Dimension:
                words.push_back("dimension");
                break;
            case CommandKind::Eigenvalues:
                words.push_back("eigenvalues");
                break;
            // In this list only results of kind Matrix reach the default: the plain matrices and
            // the error.
            default:
                words.push_back("matrix");
                break;
        }
        // The error text is compared unchanged, so its JSON escaping must decode back to the same
        // text.
        if (r.failed()) words.push_back("error=" + r.error);
        for (const ResultPart& p : r.parts) {
            words.push_back("|" + p.name);
            switch (p.type) {
                case ResultPart::Type::Matrix:
                    words.push_back("matrix");
                    words.push_back(std::to_string(p.rows) + "x" + std::to_string(p.cols));
                    for (const auto& row : p.matrix)
                        for (const Extended x : row) words.push_back(ShortestDecimal(x, '.'));
                    break;
                case ResultPart::Type::Scalar:
                    words.push_back("scalar");
                    words.push_back("");  // the empty shape
                    words.push_back(ShortestDecimal(p.scalar, '.'));
                    break;
                case ResultPart::Type::Dimension:
                    words.push_back("dimension");
                    // The script prints the shape's single element, 2, then both values.
                    words.push_back("2");
                    words.push_back(std::to_string(p.rows));
                    words.push_back(std::to_string(p.cols));
                    break;
                case ResultPart::Type::Eigenvalues:
                    words.push_back("eigenvalues");
                    // The eigenvalue count stands for the shape, and each value prints as re,im.
                    words.push_back(std::to_string(p.re.size()));
                    for (std::size_t k = 0; k < p.re.size(); ++k)
                        words.push_back(ShortestDecimal(p.re[k], '.') + "," +
                                        ShortestDecimal(p.im[k], '.'));
                    break;
            }
        }
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (k > 0) expected.push_back(' ');
            expected.append(words[k]);
        }
        expected.push_back('\n');
    }
    const fs::path input = Write("out.jsonl", jsonl);
    // The script prints one line per JSON object in the same word order, and asserts that matrix
    // values are strings.
    const ScriptRun run = Python3(R"PY(
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    o = json.loads(line)
    out = [o["command"], o["kind"]]
    if "error" in o:
        out.append("error=" + o["error"])
    for p in o.get("parts", []):
        out.append("|" + p["name"])
        out.append(p["type"])
        t = p["type"]
        if t == "matrix":
            out.append("x".join(str(d) for d in p["shape"]))
            out += [v for row in p["values"] for v in row]
            assert all(isinstance(v, str) for row in p["values"] for v in row)
        elif t == "scalar":
            out.append("".join(str(d) for d in p["shape"]))
            out.append(p["value"])
        elif t == "dimension":
            out.append(str(p["shape"][0]))
            out += [str(v) for v in p["values"]]
        else:
            out.append(str(p["shape"][0]))
            out += [v["re"] + "," + v["im"] for v in p["values"]]
    print(" ".join(out))
)PY",
                                  input);
    // A nonzero status, such as a failed assert or a parse error in the script, fails with the
    // script's output.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, expected);
}

// Each case: the NumPy text, the Octave text and the JSON line of one result.  The script
// evaluates the NumPy text (named parts as assignments), turns the Octave text into arrays by
// Octave's rules (';' ends a row, blanks separate elements, "1-2i" is complex) and checks both
// against the JSON values read as floats, shape and value.
TEST_F(Python, OctaveAndNumPyFormsEvaluateInNumPy) {
    // Covers every part type, the empty and rows-without-columns matrices, a tiny 1e-300, named
    // parts from LU and SVD, and eigenvalues with and without imaginary parts.
    const std::vector<CommandResult> results = {
        ExportMatrix("A", Sample(4, 3, 21), 4, 3),
        ExportMatrix("A", {{1.5L}}, 1, 1),
        ExportMatrix("A", {{1, -2, 3.25L}}, 1, 3),
        ExportMatrix("A", {{1}, {-2}, {1e-300L}}, 3, 1),
        ExportMatrix("A", {}, 0, 0),
        ExportMatrix("A", {{}, {}}, 2, 0),
        Lu(),
        ExportSvd("Svd(A)", {{1, 0}, {0, 1}}, {{3, 0, 0}, {0, 2, 0}},
                  {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 3),
        ExportEigen("Eig(A)", {1, 1, 3, -0.5}, {-2, 2, 0, 1e-3}),
        ExportEigen("Eig(A)", {2, 3}, {0, 0}),
        ExportScalar("Det(A)", -12.5L),
        ExportDimension("Dim(A)", 3, 4),
    };
    std::string cases;
    for (const CommandResult& r : results)
        for (const ExportOptions& o : {Full(), Shown(), Shown(0)}) {
            Json c;
            c["numpy"] = ExportResult(r, E::NumPy, o);
            c["octave"] = ExportResult(r, E::Octave, o);
            // Stored as a parsed object, not a string, so the script reads it as a dictionary
            // directly.
            c["json"] = Json::parse(ResultToJsonLine(r));
            c["full"] = o.fullPrecision;
            // Goes through double for JSON; in the script it only sets the tolerance.
            c["scale"] = static_cast<double>(o.scale);
            cases += c.dump() + "\n";
        }
    const fs::path input = Write("cases.jsonl", cases);
    const ScriptRun run = Python3(R"PY(
import json, re, sys
try:
    import numpy as np
except ImportError:
    print("SKIP numpy is not installed")
    sys.exit(0)

def octave_value(text):
    # "[1 2; 3 4]", "zeros(2, 0)", "[]", or a number; complex literals end in i.
    text = text.strip()
    m = re.fullmatch(r"zeros\((\d+), (\d+)\)", text)
    if m:
        return np.zeros((int(m.group(1)), int(m.group(2))))
    if not text.startswith("["):
        return np.array(float(text))
    body = text[1:-1].strip()
    if not body:
        return np.zeros((0, 0))
    rows = [[complex(t[:-1] + "j") if t.endswith("i") else float(t) for t in r.split()]
            for r in body.split(";")]
    return np.array(rows)

def octave_parts(text):
    lines = [l for l in text.splitlines() if l]
    parts = {}
    for l in lines:
        m = re.fullmatch(r"(\w+) = (.*);", l)
        if m:
            parts[m.group(1)] = octave_value(m.group(2))
        else:
            parts[""] = octave_value(l)
    return parts

def numpy_parts(text):
    env = {"np": np}
    if " = " in text:
        exec(text, env)
        return {k: np.asarray(v) for k, v in env.items() if k not in ("np", "__builtins__")}
    return {"": np.asarray(eval(text, env))}

def expected_parts(o, full, scale):
    # The JSON values (full precision); for the values as shown, the same values rounded
    # as the calculator shows them are compared with a tolerance of half a unit.
    parts = {}
    for p in o["parts"]:
        t = p["type"]
        if t == "matrix":
            a = np.array([[float(v) for v in row] for row in p["values"]]).reshape(p["shape"])
        elif t == "scalar":
            a = np.array(float(p["value"]))
        elif t == "dimension":
            a = np.array(p["values"])
        else:
            a = np.array([complex(float(v["re"]), float(v["im"])) for v in p["values"]])
            if not np.any(a.imag):
                a = a.real
        parts[p["name"]] = a
    return parts

def close(a, b, full, scale):
    if a.shape != b.shape:
        return False
    if full:
        return np.array_equal(a, b)
    if scale == 0:
        return np.allclose(a, b, rtol=6e-4, atol=0)
    return np.allclose(a, b, rtol=1e-14, atol=0.5 / scale)

bad = 0
for n, line in enumerate(open(sys.argv[1])):
    c = json.loads(line)
    want = expected_parts(c["json"], c["full"], c["scale"])
    for form, got in (("numpy", numpy_parts(c["numpy"])), ("octave", octave_parts(c["octave"]))):
        if form == "octave":
            # Octave's eigenvalues are a column, its dimension a row of two.
            got = {k: (v.reshape(-1) if (c["json"]["kind"] in ("eigenvalues", "dimension")) else v)
                   for k, v in got.items()}
        if set(got) != set(want) or not all(close(got[k], want[k], c["full"], c["scale"]) for k in want):
            bad += 1
            print("case", n, form, c[form].strip()[:200], {k: v.tolist() for k, v in got.items()},
                  {k: v.tolist() for k, v in want.items()})
print("checked", n + 1, "bad", bad)
)PY",
                                  input);
    // The script prints SKIP and exits 0 when numpy cannot be imported; the test is then skipped
    // rather than failed.
    if (run.output.rfind("SKIP", 0) == 0) GTEST_SKIP() << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    // 12 results times 3 option sets give 36 lines, and the script's n + 1 counts the lines it
    // read.
    EXPECT_EQ(run.output, "checked " + std::to_string(results.size() * 3) + " bad 0\n");
}

}  // namespace

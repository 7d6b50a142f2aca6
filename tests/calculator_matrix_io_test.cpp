// Reading matrix files (text as typed, CSV, TSV, Matrix Market) and writing box text: good
// files of each format, a table of bad files with the place each error names, files on disk,
// and box text that the calculator's own box parse reads back bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "calc_error.h"
#include "matrix_io.h"
#include "shortest_decimal.h"
#include "text_input.h"

namespace fs = std::filesystem;

namespace {

// Compares the first ten bytes of each value: the eight-byte significand and the two-byte sign and
// exponent that Sample fills by memcpy. Any bytes after them are left out, and unlike ==, -0 and 0
// differ and every bit of a denormal must match.
bool SameBits(Extended a, Extended b) {
    return std::memcmp(&a, &b, 10) == 0;
}

TEST(MatrixFileFormatOf, ByExtensionInAnyCase) {
    // Only the extension after the last dot of the final path part selects a format, in any letter
    // case. "dir.csv/file" and "a.csv.bak" fall back to Text, as does a name without an extension,
    // and backslash paths work like slash paths.
    const std::pair<const char*, MatrixFileFormat> cases[] = {
        {"a.csv", MatrixFileFormat::Csv},
        {"/data/B.CSV", MatrixFileFormat::Csv},
        {"x.tsv", MatrixFileFormat::Tsv},
        {"m.mtx", MatrixFileFormat::MatrixMarket},
        {"C:\\m\\big.Mtx", MatrixFileFormat::MatrixMarket},
        {"a.txt", MatrixFileFormat::Text},
        {"noextension", MatrixFileFormat::Text},
        {"dir.csv/file", MatrixFileFormat::Text},
        {"a.csv.bak", MatrixFileFormat::Text},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(MatrixFileFormatOf(path), format) << path;
}

// One file that must read: content is parsed as format with sep as the calculator's decimal
// separator, and the result must be rows x cols with each element bit-equal to the matching text
// in values.
struct GoodCase {
    const char* name;
    MatrixFileFormat format;
    // Matters where the text alone is ambiguous: a single CSV column of "1,5" reads as 1.5 with
    // ',' and as two columns, 1 and 5, with '.'.
    char sep;
    std::string content;
    std::int32_t rows, cols;
    std::vector<const char*> values;  // row-major, read with a decimal point
};

// Lets gtest print a case by its name instead of dumping its bytes when a test fails.
std::ostream& operator<<(std::ostream& os, const GoodCase& c) {
    return os << c.name;
}

using F = MatrixFileFormat;
// Headers for dense (array) and sparse (coordinate) real general files; the cases append comments,
// a size line and values to them.
const std::string kArray = "%%MatrixMarket matrix array real general\n";
const std::string kCoordinate = "%%MatrixMarket matrix coordinate real general\n";

// Worked: MtxArrayColumnMajor lists 1 to 6 down the columns of a 2 x 3 matrix, so the rows read 1
// 3 5 and 2 4 6. A symmetric file gives the lower triangle and the reader mirrors it, so entry
// (2,1) = 5 also fills (1,2). A short Text row is padded with zeros to the width of the last row.
// Two entries whose rows and cols are 0 expect an error instead and are handled by name in the
// test.
const GoodCase kGood[] = {
    {"TextRows", F::Text, '.', "1 2\n3 4\n", 2, 2, {"1", "2", "3", "4"}},
    {"TextCommaSeparator", F::Text, ',', "1,5 2\n", 1, 2, {"1.5", "2"}},
    {"TextShortRowPadded", F::Text, '.', "1\n2 3\n", 2, 2, {"1", "0", "2", "3"}},
    {"TextBlankLinesSkipped", F::Text, '.', "1 2\n\n   \n3 4\n \n", 2, 2, {"1", "2", "3", "4"}},
    {"TextQuotedAndTabs", F::Text, '.', "\"3\"\t-.5\n", 1, 2, {"3", "-0.5"}},
    {"TextByteOrderMarkCrLf",
     F::Text,
     '.',
     "\xEF\xBB\xBF"
     "1 2\r\n3 4\r\n",
     2,
     2,
     {"1", "2", "3", "4"}},
    {"TextEmpty", F::Text, '.', "", 0, 0, {}},
    {"CsvComma", F::Csv, '.', "1,2,3\n4,5,6\n", 2, 3, {"1", "2", "3", "4", "5", "6"}},
    {"CsvSemicolonDecimalComma", F::Csv, '.', "1,5;2\n3;4,25\n", 2, 2, {"1.5", "2", "3", "4.25"}},
    {"CsvQuotedDecimalComma", F::Csv, '.', "\"1,5\",2\n", 1, 2, {"1.5", "2"}},
    {"CsvQuotedWithBlanks", F::Csv, '.', "\" 7 \" , 8e1\n", 1, 2, {"7", "80"}},
    {"CsvSemicolonInsideQuotesOnly", F::Csv, '.', "\"1;\"\n", 0, 0, {}},  // replaced below
    {"CsvCommentsAndEmptyLines",
     F::Csv,
     '.',
     "# from a script\n1,2\n\n3,4\n",
     2,
     2,
     {"1", "2", "3", "4"}},
    {"CsvCarriageReturns", F::Csv, '.', "1,2\r3,4\r", 2, 2, {"1", "2", "3", "4"}},
    {"CsvNoFinalLineBreak", F::Csv, '.', "1,2\r\n3,4", 2, 2, {"1", "2", "3", "4"}},
    {"CsvOneColumn", F::Csv, '.', "1\n2\n3\n", 3, 1, {"1", "2", "3"}},
    // A single column with decimal commas has no delimiter to tell it from two columns of
    // integers: the calculator's decimal separator decides.
    {"CsvOneColumnDecimalComma", F::Csv, ',', "1,5\n-2,25\n7\n", 3, 1, {"1.5", "-2.25", "7"}},
    {"CsvTwoColumnsWithDecimalPoint", F::Csv, '.', "1,5\n-2,25\n", 2, 2, {"1", "5", "-2", "25"}},
    {"CsvDecimalCommaSettingSeesPoints", F::Csv, ',', "1.5,2\n", 1, 2, {"1.5", "2"}},
    {"CsvDecimalCommaSettingSeesTwoCommas", F::Csv, ',', "1,5\n1,2,3\n", 0, 0, {}},
    {"CsvDecimalCommaSettingQuotedFields",
     F::Csv,
     ',',
     "\"1,5\",\"2,5\"\n\"-3\",4\n",
     2,
     2,
     {"1.5", "2.5", "-3", "4"}},
    {"CsvDecimalCommaSettingOneQuotedField", F::Csv, ',', "\"1,5\",2\n", 1, 2, {"1.5", "2"}},
    {"CsvDecimalCommaSettingQuotedColumn", F::Csv, ',', "\"1,5\"\n\"2\"\n", 2, 1, {"1.5", "2"}},
    {"Tsv", F::Tsv, '.', "1\t2\n3\t4", 2, 2, {"1", "2", "3", "4"}},
    {"TsvDecimalComma", F::Tsv, '.', "1,5\t-2\n", 1, 2, {"1.5", "-2"}},
    {"MtxArrayColumnMajor",
     F::MatrixMarket,
     '.',
     kArray + "% made by hand\n2 3\n1\n2\n3\n4\n5\n6\n",
     2,
     3,
     {"1", "3", "5", "2", "4", "6"}},
    {"MtxArraySymmetric",
     F::MatrixMarket,
     '.',
     "%%MatrixMarket matrix array real symmetric\n2 2\n1\n2\n3\n",
     2,
     2,
     {"1", "2", "2", "3"}},
    {"MtxCoordinate",
     F::MatrixMarket,
     '.',
     kCoordinate + "% c\n3 3 2\n1 1 1.5\n3 2 -2e-3\n",
     3,
     3,
     {"1.5", "0", "0", "0", "0", "0", "0", "-0.002", "0"}},
    {"MtxCoordinateSymmetric",
     F::MatrixMarket,
     '.',
     "%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n1 1 4\n2 1 5\n",
     2,
     2,
     {"4", "5", "5", "0"}},
    {"MtxInteger",
     F::MatrixMarket,
     '.',
     "%%MatrixMarket matrix array integer general\n1 2\n7\n-3\n",
     1,
     2,
     {"7", "-3"}},
    {"MtxNoEntries", F::MatrixMarket, '.', kCoordinate + "2 2 0\n", 2, 2, {"0", "0", "0", "0"}},
    {"MtxKeywordsInAnyCase",
     F::MatrixMarket,
     '.',
     "%%MatrixMarket MATRIX Coordinate REAL General\n1 1 1\n1 1 9\n",
     1,
     1,
     {"9"}},
};

class GoodFile : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFile, Reads) {
    const GoodCase& c = GetParam();
    // These two kGood entries expect a failure, so their rows, cols and values go unused; each is
    // checked here and returns before the element comparison.
    if (std::string(c.name) == "CsvDecimalCommaSettingSeesTwoCommas") {
        // Two commas on one line: the comma is the delimiter, and the lines disagree.
        const MatrixReadResult r = ParseMatrixFileText(c.content, c.format, "q.csv", c.sep);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->reason, "line 2 has more than 2 fields, but line 1 has 2");
        return;
    }
    if (std::string(c.name) == "CsvSemicolonInsideQuotesOnly") {
        // A semicolon inside quotes does not make it the delimiter: one field, not a number.
        const MatrixReadResult r = ParseMatrixFileText(c.content, c.format, "q.csv", c.sep);
        ASSERT_FALSE(r.ok());
        // The field is echoed without its quotes; the ';' inside them stays part of the value.
        EXPECT_EQ(r.error->reason, "'1;' is not a valid floating point value");
        return;
    }
    // "f" only labels errors, and the good cases must produce none.
    const MatrixReadResult r = ParseMatrixFileText(c.content, c.format, "f", c.sep);
    // gtest streams the message only when the assertion fails, so r.error is dereferenced only
    // when it holds an error.
    ASSERT_TRUE(r.ok()) << r.error->Message();
    ASSERT_EQ(r.rows, c.rows);
    ASSERT_EQ(r.cols, c.cols);
    // Checks the stored vectors as well as the reported sizes, so a ragged result fails here
    // instead of being indexed out of range below.
    ASSERT_EQ(r.matrix.size(), static_cast<std::size_t>(c.rows));
    for (std::int32_t i = 0; i < c.rows; ++i) {
        ASSERT_EQ(r.matrix[static_cast<std::size_t>(i)].size(), static_cast<std::size_t>(c.cols));
        for (std::int32_t j = 0; j < c.cols; ++j) {
            // The expected value is the calculator's own conversion of the text, compared by bits,
            // so for example "-0.002" must read to exactly the same Extended, not merely a close
            // one.
            const Extended expected =
                TextToExtended(c.values[static_cast<std::size_t>(i * c.cols + j)], '.');
            EXPECT_TRUE(SameBits(r.matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                                 expected))
                << "element " << i << "," << j;
        }
    }
}

// Each instance is named by its case, for example Formats/GoodFile.Reads/CsvComma, so names must
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, GoodFile, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

// One file that must fail, with the position the error must name. Lines and columns start at 1,
// and lines count every physical line of the file, blank and skipped ones included.
struct BadCase {
    const char* name;
    MatrixFileFormat format;
    std::string content;
    std::int64_t line, column;
    const char* reason;  // the whole reason, or its start when it ends with "..."
};

std::ostream& operator<<(std::ostream& os, const BadCase& c) {
    return os << c.name;
}

const BadCase kBad[] = {
    {"TextNotANumber", F::Text, "1 2\n3 x4\n", 2, 3, "'x4' is not a valid floating point value"},
    {"TextRowLongerThanLast", F::Text, "1 2 3\n4 5\n", 1, 5,
     "the line has 3 elements, but the matrix has 2 columns (those of its last row)"},
    {"TextQuotedFieldWithBlank", F::Text, "1  \"3 4\"\n", 1, 4,
     "'3 4' is not a valid floating point value"},
    {"TextLineNumbersCountSkippedLines", F::Text, "1\n\n\n+\n", 4, 1,
     "'+' is not a valid floating point value"},
    {"CsvRaggedShortRow", F::Csv, "1,2,3\n4,5\n", 2, 4, "line 2 has 2 fields, but line 1 has 3"},
    {"CsvRaggedLongRow", F::Csv, "1,2\n3,4,5\n", 2, 5,
     "line 2 has more than 2 fields, but line 1 has 2"},
    {"CsvEmptyField", F::Csv, "1,,3\n", 1, 3, "empty field"},
    {"CsvTrailingDelimiter", F::Csv, "1,2,\n", 1, 5, "empty field"},
    {"CsvUnclosedQuote", F::Csv, "1,\"2\n3,4\n", 1, 3,
     "the quote that opens this field is never closed"},
    {"CsvTextAfterQuote", F::Csv, "\"1\"x,2\n", 1, 4,
     "unexpected 'x' after the closing quote of a field"},
    {"CsvQuotedLineBreakCountsLines", F::Csv, "1,\"2\n\"x\n", 2, 2,
     "unexpected 'x' after the closing quote of a field"},
    {"CsvQuotedLineBreakIsNoNumber", F::Csv, "1,\"2\r\n\"\n", 1, 3,
     "'2?"
     "?' is not a valid floating point value"},
    {"CsvHeaderRow", F::Csv, "a,b\n1,2\n", 1, 1, "'a' is not a valid floating point value"},
    {"CsvThousandsSeparator", F::Csv, "\"1,234.5\",2\n", 1, 1,
     "'1,234.5' is not a valid floating point value"},
    {"TsvRagged", F::Tsv, "1\t2\n3\n", 2, 2, "line 2 has 1 field, but line 1 has 2"},
    {"BinaryNulByte", F::Text, std::string("1 2\n3\0\x01\x02", 8), 2, 2,
     "a NUL byte: this is not a text file"},
    {"BinaryWithoutNul", F::Csv, "\x89PNG\r\n\x1a\n", 1, 1,
     "'?PNG' is not a valid floating point value"},
    {"TenMegabytesOfOneLine", F::Text, std::string(10'000'000, '7'), 1, 1,
     "'7777777777777777777777777777777777777777...' is not a valid floating point value"},
    {"TenMegabytesOfOneCsvField", F::Csv, "1," + std::string(10'000'000, 'x'), 1, 3,
     "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a valid floating point value"},
    {"Utf8KeptInQuote", F::Text, "\xC3\xA4\xFF", 1, 1,
     "'\xC3\xA4?' is not a valid floating point value"},
    {"MtxEmptyFile", F::MatrixMarket, "", 1, 1, "no Matrix Market header: ..."},
    {"MtxNoHeader", F::MatrixMarket, "1 2\n3 4\n", 1, 1, "no Matrix Market header: ..."},
    {"MtxWrongObject", F::MatrixMarket, "%%MatrixMarket tensor array real general\n1 1\n1\n", 1, 16,
     "'tensor' is not supported: the header must read ..."},
    {"MtxComplexField", F::MatrixMarket, "%%MatrixMarket matrix array complex general\n", 1, 29,
     "'complex' is not supported: ..."},
    {"MtxSkewSymmetric", F::MatrixMarket, "%%MatrixMarket matrix array real skew-symmetric\n", 1,
     34, "'skew-symmetric' is not supported: ..."},
    {"MtxShortHeader", F::MatrixMarket, "%%MatrixMarket matrix array real\n", 1, 33,
     "the header must read ..."},
    {"MtxTruncatedArray", F::MatrixMarket, kArray + "2 2\n1\n2\n3\n", 5, 2,
     "the file ends after 3 of 4 values"},
    {"MtxTruncatedCoordinate", F::MatrixMarket, kCoordinate + "3 3 3\n1 1 1\n2 2 2\n", 4, 6,
     "the file ends after 2 of 3 entries"},
    {"MtxNoSizeLine", F::MatrixMarket, kArray + "% only a comment\n", 2, 17,
     "the file ends before the size line"},
    {"MtxBadSizeLine", F::MatrixMarket, kArray + "2 x\n", 2, 3, "'x' is not a count"},
    {"MtxSizeLineWithEntries", F::MatrixMarket, kArray + "2 2 4\n", 2, 5,
     "the size line must give the numbers of rows and columns"},
    {"MtxEntryWithoutValue", F::MatrixMarket, kCoordinate + "3 3 1\n1 1\n", 3, 4,
     "an entry must give a row, a column and a value"},
    {"MtxRowOutOfRange", F::MatrixMarket, kCoordinate + "2 2 1\n3 1 1.0\n", 3, 1,
     "row '3' is not between 1 and 2"},
    {"MtxColumnZero", F::MatrixMarket, kCoordinate + "2 2 1\n1 0 1.0\n", 3, 3,
     "column '0' is not between 1 and 2"},
    {"MtxEntryTwice", F::MatrixMarket, kCoordinate + "2 2 2\n1 2 1\n1 2 2\n", 4, 1,
     "the entry (1, 2) is given twice"},
    {"MtxSymmetricMirrorTwice", F::MatrixMarket,
     "%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n2 1 1\n1 2 2\n", 4, 1,
     "the entry (1, 2) is given twice"},
    {"MtxTooManyValues", F::MatrixMarket, kArray + "1 1\n1\n2\n", 4, 1,
     "more values than the 1 the size line announces"},
    {"MtxTooManyEntries", F::MatrixMarket, kCoordinate + "2 2 1\n1 1 1\n2 2 2\n", 4, 1,
     "more entries than the 1 the size line announces"},
    {"MtxSymmetricNotSquare", F::MatrixMarket, "%%MatrixMarket matrix array real symmetric\n2 3\n",
     2, 1, "a symmetric matrix must be square, not 2 x 3"},
    {"MtxHugeSize", F::MatrixMarket, kCoordinate + "100000 100000 1\n1 1 1\n", 2, 1,
     "a matrix of 100000 x 100000 elements is more than 10000000"},
    {"MtxMoreEntriesThanPlaces", F::MatrixMarket, kCoordinate + "2 2 5\n", 2, 5,
     "5 entries do not fit a matrix of 2 x 2"},
    {"MtxIntegerWithFraction", F::MatrixMarket,
     "%%MatrixMarket matrix array integer general\n1 1\n1.5\n", 3, 1, "'1.5' is not an integer"},
    {"MtxInfinity", F::MatrixMarket, kArray + "1 1\ninf\n", 3, 1,
     "'inf' is not a valid floating point value"},
    {"MtxBeyondRange", F::MatrixMarket, kArray + "1 1\n1e5000\n", 3, 1,
     "'1e5000' is not a valid floating point value"},
};

class BadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFile, NamesThePlace) {
    const BadCase& c = GetParam();
    // Every bad case uses '.' as the decimal separator and the file name "bad.file", which must
    // come back unchanged in error->file.
    const MatrixReadResult r = ParseMatrixFileText(c.content, c.format, "bad.file", '.');
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->file, "bad.file");
    EXPECT_EQ(r.error->line, c.line);
    EXPECT_EQ(r.error->column, c.column);
    const std::string expected = c.reason;
    // A reason ending in "..." is matched as a prefix, except when the dots are followed by a
    // quote. There the reader itself cut a long value short, and the whole reason, dots included,
    // must match.
    if (expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0 &&
        expected.find("...'") == std::string::npos) {
        // Only the text before the dots is compared, so "no Matrix Market header: ..." accepts any
        // text after the colon.
        EXPECT_EQ(r.error->reason.substr(0, expected.size() - 3),
                  expected.substr(0, expected.size() - 3));
    } else {
        EXPECT_EQ(r.error->reason, expected);
    }
    // A failed read leaves no partial matrix in the result.
    EXPECT_TRUE(r.matrix.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, BadFile, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatrixReadError, MessageNamesFileLineAndColumn) {
    // Message leaves out the column when it is 0, and both line and column when the line is 0, the
    // form an error about the whole file takes.
    EXPECT_EQ((MatrixReadError{"m.csv", 3, 7, "empty field"}).Message(),
              "File \"m.csv\", line 3, column 7: empty field");
    EXPECT_EQ((MatrixReadError{"m.csv", 3, 0, "r"}).Message(), "File \"m.csv\", line 3: r");
    EXPECT_EQ((MatrixReadError{"m.csv", 0, 0, "r"}).Message(), "File \"m.csv\": r");
}

// Gives each test its own directory under the system temp directory, named by process id and test
// name so concurrent runs and other tests do not share files; TearDown removes it with everything
// written into it.
class FileOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quillmark-io-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        // Binary mode keeps "\r\n" and every other byte as given. The unnamed stream is flushed
        // and closed at the end of this statement, before the path is handed to a reader.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path dir_;
};

TEST_F(FileOnDisk, FormatComesFromTheExtension) {
    // The upper-case extension still selects CSV, and the semicolon is the delimiter, so the one
    // row holds 1 and 2.5.
    const std::string csv = Write("m.CSV", "1;2,5\n");
    const MatrixReadResult r = ReadMatrixFile(csv, ',');
    ASSERT_TRUE(r.ok());
    // Box text uses the separator asked for, not the file's: ',' writes "2,5" and '.' writes
    // "2.5".
    EXPECT_EQ(ReadMatrixFileAsBoxText(csv, ','), "1 2,5");
    EXPECT_EQ(ReadMatrixFileAsBoxText(csv, '.'), "1 2.5");
    const std::string txt = Write("m.txt", "1;2,5\n");
    EXPECT_FALSE(ReadMatrixFile(txt, ',').ok());  // as typed: one field "1;2,5"
    EXPECT_EQ(ReadMatrixFileAsBoxText(Write("m.mtx", kArray + "1 1\n0.1\n"), '.'), "0.1");
}

TEST_F(FileOnDisk, BadFilesThrowTheMessage) {
    const std::string path = Write("bad.tsv", "1\t2\n3\n");
    try {
        // The call must throw; reaching FAIL means it returned normally.
        ReadMatrixFileAsBoxText(path, '.');
        FAIL() << "no error";
    } catch (const CalcError& e) {
        // The thrown text is the same as MatrixReadError::Message, with the path exactly as
        // passed.
        EXPECT_EQ(e.message(),
                  "File \"" + path + "\", line 2, column 2: line 2 has 1 field, but line 1 has 2");
    }
    const std::string missing = (dir_ / "missing.csv").string();
    const MatrixReadResult r = ReadMatrixFile(missing, '.');
    ASSERT_FALSE(r.ok());
    // A file that cannot be opened gets line and column 0, so Message names only the file,
    // followed by the system's text for the error.
    EXPECT_EQ(r.error->Message(),
              "File \"" + missing + "\": cannot be opened: No such file or directory");
    const MatrixReadResult d = ReadMatrixFile(dir_.string(), '.');
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error->line, 0);
}

// Matrices whose box text must read back exactly: seeded random values of every size, the
// extremes of the range, signed zeros and denormals, and the shapes 1 x 1, 1 x n, n x 1.
struct Shape {
    std::int32_t rows, cols;
};

// Fills rows x cols in row-major order. The first cells take the specials in their order, and the
// rest get random normal values with a random sign and an exponent within 200 of the bias. A
// matrix smaller than the list gets only its first specials, and a given seed always gives the
// same matrix.
RCOMat Sample(std::int32_t rows, std::int32_t cols, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const Extended specials[] = {
        0.0L,          -0.0L,    1e4900L, -1e4900L, 1e-4900L,
        -1e-4900L,
        0x1p-16445L,  // the smallest denormal
        0x1.8p-16400L, 1.0L / 3, -0.1L,   1e16L,    123456789012345678901.0L,
    };
    RCOMat m(static_cast<std::size_t>(rows), RCOVec(static_cast<std::size_t>(cols)));
    std::size_t k = 0;
    for (auto& row : m) {
        for (auto& x : row) {
            if (k < std::size(specials)) {
                x = specials[k++];
                continue;
            }
            // Bit 63 is the explicit integer bit of the 80-bit format; setting it keeps the value
            // normal.
            std::uint64_t bits = rng() | (1ULL << 63);
            // 16383 is the exponent bias: rng() % 400 == 0 gives 16183, an exponent of -200, and
            // 399 gives 16582, an exponent of 199, so magnitudes lie between 2^-200 and 2^200.
            std::uint16_t se =
                static_cast<std::uint16_t>(16383 + static_cast<int>(rng() % 400) - 200);
            if (rng() % 2) se |= 0x8000;
            // Bytes 0 to 7 take the significand and bytes 8 and 9 the sign and exponent, the ten
            // bytes SameBits compares.
            std::memcpy(&x, &bits, 8);
            std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
        }
    }
    return m;
}

TEST(BoxText, LayoutAndSeparator) {
    const RCOMat m = {{1, 0.5L, 1e-5L}, {-0.0L, 1234.25L, -1e20L}};
    // One blank separates elements and a line break separates rows, with none after the last row.
    // Exponents are written with E and no plus sign or leading zeros, as in 1E-5 and -1E20, and -0
    // keeps its sign.
    EXPECT_EQ(MatrixToBoxText(m, 2, 3, '.'), "1 0.5 1E-5\n-0 1234.25 -1E20");
    // Only the decimal separator changes; the exponent letter and the blanks stay.
    EXPECT_EQ(MatrixToBoxText(m, 2, 3, ','), "1 0,5 1E-5\n-0 1234,25 -1E20");
    // rows and cols may be smaller than the matrix; only the top-left block is written.
    EXPECT_EQ(MatrixToBoxText(m, 1, 2, '.'), "1 0.5");  // the top-left block
    EXPECT_EQ(MatrixToBoxText(m, 0, 0, '.'), "");
    // A row without columns stays a row: a line of one blank.
    const std::string empty_rows = MatrixToBoxText(m, 2, 0, '.');
    EXPECT_EQ(empty_rows, " \n ");
    // The calculator's own line split and counters read the text back as 2 rows of 0 columns.
    const Lines box = SplitLines(empty_rows);
    EXPECT_EQ(CountRows(box), 2);
    EXPECT_EQ(CountCols(box), 0);
}

// For each shape and both separators, the Sample matrix goes through box text twice: once into the
// calculator's ParseMatrix and once into the file reader's Text format. Both must return every
// bit. The seed is rows * 100 + cols, for example 607 for 6 x 7, so each shape has its own values.
TEST(BoxText, CalculatorReadsItBackBitForBit) {
    for (const Shape s : {Shape{1, 1}, Shape{1, 9}, Shape{9, 1}, Shape{6, 7}, Shape{40, 30}}) {
        for (const char sep : {'.', ','}) {
            const RCOMat m =
                Sample(s.rows, s.cols, static_cast<std::uint64_t>(s.rows * 100 + s.cols));
            const Lines box = SplitLines(MatrixToBoxText(m, s.rows, s.cols, sep));
            ASSERT_EQ(CountRows(box), s.rows);
            ASSERT_EQ(CountCols(box), s.cols);
            // Filled with 7, so a cell that ParseMatrix leaves unwritten cannot pass; a zero fill
            // would let cell (0, 0), whose special is 0.0, pass without being read.
            RCOMat back(static_cast<std::size_t>(s.rows),
                        RCOVec(static_cast<std::size_t>(s.cols), 7));
            ParseMatrix(box, s.rows, s.cols, "A", sep, back);
            for (std::int32_t i = 0; i < s.rows; ++i)
                for (std::int32_t j = 0; j < s.cols; ++j)
                    ASSERT_TRUE(
                        SameBits(back[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                                 m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]))
                        << s.rows << "x" << s.cols << " sep " << sep << " at " << i << "," << j;
            // And the text reader of files reads the same text to the same matrix.
            const MatrixReadResult r =
                ParseMatrixFileText(MatrixToBoxText(m, s.rows, s.cols, sep), F::Text, "box", sep);
            ASSERT_TRUE(r.ok());
            for (std::int32_t i = 0; i < s.rows; ++i)
                for (std::int32_t j = 0; j < s.cols; ++j)
                    ASSERT_TRUE(
                        SameBits(r.matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                                 m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));
        }
    }
}

// A Matrix Market array file of m in full precision reads back to m.
TEST(MatrixMarket, FullPrecisionValuesReadBackBitForBit) {
    // 7 x 5 Sample values with seed 3. They are written column by column, one per line, in the
    // order a Matrix Market array file lists them, each as its ShortestDecimal text with '.'.
    const RCOMat m = Sample(7, 5, 3);
    std::string text = kArray + "7 5\n";
    for (std::size_t j = 0; j < 5; ++j)
        for (std::size_t i = 0; i < 7; ++i) text += ShortestDecimal(m[i][j], '.') + "\n";
    // The ',' passed as the decimal separator must not change how these '.' values read in a
    // Matrix Market file.
    const MatrixReadResult r = ParseMatrixFileText(text, F::MatrixMarket, "m.mtx", ',');
    ASSERT_TRUE(r.ok()) << r.error->Message();
    for (std::size_t i = 0; i < 7; ++i)
        for (std::size_t j = 0; j < 5; ++j) EXPECT_TRUE(SameBits(r.matrix[i][j], m[i][j]));
}

}  // namespace

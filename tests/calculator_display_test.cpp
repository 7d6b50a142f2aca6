// The six layouts of ShowResult, byte for byte, from typed results.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "fp_status.h"
#include "result_display.h"

namespace {

// One row of cells: each text right-aligned in ten characters after one blank.
std::string Row(std::initializer_list<const char*> texts) {
    std::string line;
    for (const char* t : texts) {
        const std::string s(t);
        line += ' ';
        if (s.size() < 10) line.append(10 - s.size(), ' ');
        line += s;
    }
    return line;
}

class Display : public ::testing::Test {
  protected:
    Lines box;
    Extended scale = 1000;
    char sep = '.';
    void SetUp() override { box = {"earlier", "", "L"}; }
    // The Result box from the label line on.
    Lines Shown(const Result& result) {
        ShowResult(result, scale, sep, box);
        return Lines(box.begin() + 2, box.end());
    }
};

TEST_F(Display, MatrixLayout) {
    const struct {
        const char* name;
        RCOMat m;
        Lines expected;
    } cases[] = {
        {"Identity",
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
         {"L=", "          1          0          0", "          0          1          0",
          "          0          0          1", ""}},
        {"NoRows", {}, {"L=", ""}},
        {"RowsWithoutColumns", {{}, {}}, {"L=", "", "", ""}},
        {"WideTextPushesColumns",
         {{-123456.0625L, 1}, {12345678.5L, 2}},
         {"L=", " -123456.062          1", " 12345678.5          2", ""}},
        {"UnroundableValuePrintsItself", {{1e16L, -2.5e20L}}, {"L=", Row({"1E16", "-2.5E20"}), ""}},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Shown(MatrixResult{c.m}), c.expected) << c.name;
    }
}

TEST_F(Display, ExponentModeCellsShiftByOne) {
    scale = 0;
    EXPECT_EQ(Shown(MatrixResult{{{-1234.56L, 1, 0}}}),
              (Lines{"L=", " -1.235E+003 1.000E+000 0.000E+000", ""}));
}

TEST_F(Display, CommaSeparator) {
    sep = ',';
    EXPECT_EQ(Shown(MatrixResult{{{0.5L, -1234.5678L}}}),
              (Lines{"L=", "        0,5  -1234,568", ""}));
}

// The label line is completed even when the box holds nothing yet.
TEST_F(Display, EmptyBoxGetsTheEqualsSign) {
    box.clear();
    ShowResult(MatrixResult{{{7}}}, scale, sep, box);
    EXPECT_EQ(box, (Lines{"=", Row({"7"}), ""}));
}

TEST_F(Display, ScalarLayout) {
    const struct {
        Extended value;
        const char* line;
    } cases[] = {
        {1234.5678L, "     1234.568"},
        {0, "            0"},
        {-1e16L, "        -1E16"},
        {123456789.125L, "   123456789.125"},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Shown(ScalarResult{c.value}), (Lines{"L=", "", c.line, ""}));
    }
}

TEST_F(Display, DimensionLayout) {
    EXPECT_EQ(Shown(DimensionResult{3, 4}), (Lines{"L=", "", "       3*4", ""}));
}

// QR, LU and Cholesky: two factors, R x R and R x C; each heading goes on its own line and
// the rows of its block follow it directly, with one empty line after each block.
TEST_F(Display, TwoFactorLayouts) {
    using Kind = FactorsResult::Kind;
    const struct {
        Kind kind;
        const char* first;
        const char* second;
    } cases[] = {
        {Kind::QR, "   Q:", "   R:"}, {Kind::LU, "   L:", "   U:"}, {Kind::LDL, "   L:", "   D:"}};
    for (const auto& c : cases) {
        SetUp();
        const FactorsResult factors{
            c.kind, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0.5L, -1}, {2, 3}, {4, 5}}};
        const Lines expected = {"L=",
                                "",
                                c.first,
                                Row({"1", "2", "3"}),
                                Row({"4", "5", "6"}),
                                Row({"7", "8", "9"}),
                                "",
                                c.second,
                                Row({"0.5", "-1"}),
                                Row({"2", "3"}),
                                Row({"4", "5"}),
                                ""};
        EXPECT_EQ(Shown(factors), expected) << c.first << c.second;
    }
}

TEST_F(Display, SingularValueLayout) {
    const SvdResult svd{
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{10, 0}, {0, 20}, {0, 0}}, {{-1, 0}, {0, -1}}};
    const Lines expected = {"L=",
                            "",
                            "   U:",
                            Row({"1", "2", "3"}),
                            Row({"4", "5", "6"}),
                            Row({"7", "8", "9"}),
                            "",
                            "   S:",
                            Row({"10", "0"}),
                            Row({"0", "20"}),
                            Row({"0", "0"}),
                            "",
                            "   V:",
                            Row({"-1", "0"}),
                            Row({"0", "-1"}),
                            ""};
    EXPECT_EQ(Shown(svd), expected);
}

TEST_F(Display, EigenvalueLines) {
    const EigenResult eigen{{0.5, 2, -3.25, 1.0}, {-0.866, 0, 4.5, 1e-20}};
    const Lines expected = {"L=",
                            "",
                            "",
                            "        0.5+    -0.866i",
                            "          2",
                            "      -3.25+       4.5i",
                            "          1+         0i",
                            ""};
    EXPECT_EQ(Shown(eigen), expected);
}

TEST_F(Display, EigenvaluesInExponentMode) {
    scale = 0;
    EXPECT_EQ(Shown(EigenResult{{-1.5}, {2}}),
              (Lines{"L=", "", "", " -1.500E+000+2.000E+000i", ""}));
}

// A zero eigenvalue is a result like any other: it gets the real line.
TEST_F(Display, ZeroEigenvalueGetsTheRealLine) {
    EXPECT_EQ(Shown(EigenResult{{2, 0}, {0, 0}}),
              (Lines{"L=", "", "", "          2", "          0", ""}));
}

TEST_F(Display, NoEigenvalues) {
    EXPECT_EQ(Shown(EigenResult{}), (Lines{"L=", "", "", ""}));
}

// Large values that the scaled rounding cannot hold print unrounded, and printing raises no
// fault that the command would then report.
TEST_F(Display, PrintingRaisesNoFault) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Shown(MatrixResult{{{1e16L, 1e4000L, -1e4000L, 1e-4000L}}});
    EXPECT_FALSE(FloatingPointFaultRaised());
    EXPECT_EQ(box.back(), "");
    EXPECT_EQ(box[box.size() - 2], Row({"1E16", "1E4000", "-1E4000", "0"}));
}

}  // namespace

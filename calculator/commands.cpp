// The command table and what is derived from it: the automatic run's order and the look-up
// by name.  The checks at the end keep the table whole at compile time.
#include "commands.h"

#include <algorithm>

namespace {

using F = TForm1;
using R = GlyphRole;

// ---- formula pieces ----
constexpr GlyphRun kA{R::A, "A"}, kB{R::B, "B"}, kX{R::X, "x"};
// Op, Fn and Factors tag a text with a role so the table rows read as formulas; being constexpr,
// they keep the whole table a constant.
constexpr GlyphRun Op(std::string_view text) {
    return {R::Op, text};
}
constexpr GlyphRun Fn(std::string_view text) {
    return {R::Fn, text};
}
constexpr GlyphRun Factors(std::string_view text) {
    return {R::Factor, text};
}
// Runs left out default to role None with empty text, so they fall at the end as GlyphsWellFormed
// requires; G() with no runs gives the empty picture only AuTo may have.
constexpr GlyphFormula G(GlyphRun a = {}, GlyphRun b = {}, GlyphRun c = {}, GlyphRun d = {}) {
    return {a, b, c, d};
}
// Shared pieces are named once so every row that uses them draws the same text; kDot serves A*B,
// A*x and B*x.
constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kDot = "\u00b7";
// The two adjacent literals join at compile time into one text, drawn as a single superscript run
// after the operand.
constexpr GlyphRun kInverse{R::SupOp,
                            "\u2212"
                            "1"};
// The same run opens and closes the norm around the operand, before the subscript run.
constexpr GlyphRun kNorm = Op("\u2016");

// Rows are in grid order and their auto-run positions follow that order, skipping AuTo: 0 to 40 up
// to Chol(B), -1 for AuTo, then 41 and 42 for the two Svd rows. AuTo at row 13, column 2 with span
// 2 also fills row 14 of column 2, which is why row 14 holds only two buttons.
constexpr std::array<CommandInfo, kCommandCount> kCommands{{
    // button, hint, name, accessible name, picture, row, column, span, auto-run position
    {"SpeedButton1", "Matrix  A", "A", "Show matrix A", G(Op("[ "), kA, Op(" ]")), 0, 0, 1, 0,
     &F::SpeedButton1Click},
    {"SpeedButton5", "Matrix  B", "B", "Show matrix B", G(Op("[ "), kB, Op(" ]")), 0, 1, 1, 1,
     &F::SpeedButton5Click},
    {"SpeedButton4", "Matrix A Plus Matrix B", "A+B", "Sum of A and B", G(kA, Op("+"), kB), 0, 2, 1,
     2, &F::SpeedButton4Click},
    {"SpeedButton2", "Matrix Transpose", "A'", "Transpose of A", G(kA, {R::SupOp, "T"}), 1, 0, 1, 3,
     &F::SpeedButton2Click},
    {"SpeedButton7", "Matrix Transpose", "B'", "Transpose of B", G(kB, {R::SupOp, "T"}), 1, 1, 1, 4,
     &F::SpeedButton7Click},
    {"SpeedButton9", "Matrix A minus Matrix B", "A-B", "Difference of A and B",
     G(kA, Op(kMinus), kB), 1, 2, 1, 5, &F::SpeedButton9Click},
    {"SpeedButton6", "Matrix inverse", "inv(A)", "Inverse of A", G(kA, kInverse), 2, 0, 1, 6,
     &F::SpeedButton6Click},
    {"SpeedButton8", "Matrix inverse", "inv(B)", "Inverse of B", G(kB, kInverse), 2, 1, 1, 7,
     &F::SpeedButton8Click},
    {"SpeedButton18", "Matrix multiply", "A*B", "Matrix product of A and B", G(kA, Op(kDot), kB), 2,
     2, 1, 8, &F::SpeedButton18Click},
    {"SpeedButton10", "Largest  component  of  Matrix A", "Max(A)", "Largest element of A",
     G(Fn("max "), kA), 3, 0, 1, 9, &F::SpeedButton10Click},
    {"SpeedButton12", "Largest  component  of  Matrix B", "Max(B)", "Largest element of B",
     G(Fn("max "), kB), 3, 1, 1, 10, &F::SpeedButton12Click},
    {"SpeedButton39", "Array multiply ;", "A.*B", "Element-wise product of A and B",
     G(kA, Op(".\u2217"), kB), 3, 2, 1, 11, &F::SpeedButton39Click},
    {"SpeedButton11", "Smallest component of Matrix A", "Min(A)", "Smallest element of A",
     G(Fn("min "), kA), 4, 0, 1, 12, &F::SpeedButton11Click},
    {"SpeedButton13", "Smallest component of Matrix B", "Min(B)", "Smallest element of B",
     G(Fn("min "), kB), 4, 1, 1, 13, &F::SpeedButton13Click},
    {"SpeedButton38", "matrix A divide matrix B;      A*inv(B)  ", "A/B",
     "A times the inverse of B", G(kA, kB, kInverse), 4, 2, 1, 14, &F::SpeedButton38Click},
    {"SpeedButton14", "Norm of Matrix A", "Norm(A)", "Norm of A",
     G(kNorm, kA, kNorm, {R::Sub, "2"}), 5, 0, 1, 15, &F::SpeedButton14Click},
    {"SpeedButton15", "Norm of Matrix B", "Norm(B)", "Norm of B",
     G(kNorm, kB, kNorm, {R::Sub, "2"}), 5, 1, 1, 16, &F::SpeedButton15Click},
    {"SpeedButton40", "Array divide", "A./B", "Element-wise quotient of A and B",
     G(kA, Op("./"), kB), 5, 2, 1, 17, &F::SpeedButton40Click},
    {"SpeedButton19", "Dimension of Matrix A", "Dim(A)", "Dimension of A", G(Fn("dim "), kA), 6, 0,
     1, 18, &F::SpeedButton19Click},
    {"SpeedButton20", "Dimension of Matrix B", "Dim(B)", "Dimension of B", G(Fn("dim "), kB), 6, 1,
     1, 19, &F::SpeedButton20Click},
    {"SpeedButton21", "Element-wise logical AND", "A&B", "Element-wise AND of A and B",
     G(kA, Op(" \u2227 "), kB), 6, 2, 1, 20, &F::SpeedButton21Click},
    {"SpeedButton24", "Sum of diagonal elements", "Trace(A)", "Trace of A", G(Fn("tr "), kA), 7, 0,
     1, 21, &F::SpeedButton24Click},
    {"SpeedButton25", "Sum of diagonal elements", "Trace(B)", "Trace of B", G(Fn("tr "), kB), 7, 1,
     1, 22, &F::SpeedButton25Click},
    {"SpeedButton22", "Element-wise logical OR", "A|B", "Element-wise OR of A and B",
     G(kA, Op(" \u2228 "), kB), 7, 2, 1, 23, &F::SpeedButton22Click},
    {"SpeedButton32", "Determinant of Matrix A", "Det(A)", "Determinant of A", G(Fn("det "), kA), 8,
     0, 1, 24, &F::SpeedButton32Click},
    {"SpeedButton37", "Determinant of Matrix B", "Det(B)", "Determinant of B", G(Fn("det "), kB), 8,
     1, 1, 25, &F::SpeedButton37Click},
    {"SpeedButton23", "Logical EXCLUSIVE OR;  XOR ", "A#B", "Element-wise exclusive OR of A and B",
     G(kA, Op(" \u2295 "), kB), 8, 2, 1, 26, &F::SpeedButton23Click},
    {"SpeedButton34", "Rank of Matrix A ", "Rank(A)", "Rank of A", G(Fn("rank "), kA), 9, 0, 1, 27,
     &F::SpeedButton34Click},
    {"SpeedButton35", "Rank of Matrix B", "Rank(B)", "Rank of B", G(Fn("rank "), kB), 9, 1, 1, 28,
     &F::SpeedButton35Click},
    {"SpeedButton16", "Matrix  A  multiply   x", "A*x", "x times A", G(kX, Op(kDot), kA), 9, 2, 1,
     29, &F::SpeedButton16Click},
    {"SpeedButton33", "Eigenvalues of Matrix A", "Eig(A)", "Eigenvalues of A",
     G(Fn("\u03bb("), kA, Fn(")")), 10, 0, 1, 30, &F::SpeedButton33Click},
    {"SpeedButton43", "Eigenvalues of Matrix B", "Eig(B)", "Eigenvalues of B",
     G(Fn("\u03bb("), kB, Fn(")")), 10, 1, 1, 31, &F::SpeedButton43Click},
    {"SpeedButton17", "Matrix  B  multiply   x", "B*x", "x times B", G(kX, Op(kDot), kB), 10, 2, 1,
     32, &F::SpeedButton17Click},
    {"SpeedButton26", "Orthogonal-triangular decomposition;  A=QR", "QR(A)",
     "QR decomposition of A", G(kA, Op("="), Factors("QR")), 11, 0, 1, 33, &F::SpeedButton26Click},
    {"SpeedButton28", "Orthogonal-triangular decomposition; B=QR", "QR(B)", "QR decomposition of B",
     G(kB, Op("="), Factors("QR")), 11, 1, 1, 34, &F::SpeedButton28Click},
    {"SpeedButton27", "Matrix power", "A^x", "A to the power x", G(kA, {R::SupX, "x"}), 11, 2, 1,
     35, &F::SpeedButton27Click},
    {"SpeedButton29", "LU factorization; A=LU", "LU(A)", "LU factorisation of A",
     G(kA, Op("="), Factors("LU")), 12, 0, 1, 36, &F::SpeedButton29Click},
    {"SpeedButton30", "LU factorization; B=LU", "LU(B)", "LU factorisation of B",
     G(kB, Op("="), Factors("LU")), 12, 1, 1, 37, &F::SpeedButton30Click},
    {"SpeedButton44", "Matrix power", "B^x", "B to the power x", G(kB, {R::SupX, "x"}), 12, 2, 1,
     38, &F::SpeedButton44Click},
    {"SpeedButton31", "Cholesky factorization;  A=LDL'", "Chol(A)", "Cholesky factorisation of A",
     G(kA, Op("="), Factors("LDL"), {R::SupFactor, "T"}), 13, 0, 1, 39, &F::SpeedButton31Click},
    {"SpeedButton36", "Cholesky factorization;    B=LDL'", "Chol(B)", "Cholesky factorisation of B",
     G(kB, Op("="), Factors("LDL"), {R::SupFactor, "T"}), 13, 1, 1, 40, &F::SpeedButton36Click},
    {"SpeedButton3", "Auto calculate", "AuTo", "Automatic run of all commands", G(), 13, 2, 2, -1,
     &F::SpeedButton49Click},
    {"SpeedButton41", "Singular value decomposition; A=USV", "Svd(A)",
     "Singular value decomposition of A", G(kA, Op("="), Factors("USV")), 14, 0, 1, 41,
     &F::SpeedButton41Click},
    {"SpeedButton42", "Singular value decomposition; B=USV", "Svd(B)",
     "Singular value decomposition of B", G(kB, Op("="), Factors("USV")), 14, 1, 1, 42,
     &F::SpeedButton42Click},
}};

// ---- compile-time checks of the table ----

// Buttons, names and accessible names are each unique.  (Handlers are compared in the
// window test: comparing member pointers is not a constant expression in every build.)
constexpr bool KeysUnique() {
    // Every pair is compared once, 44 × 43 / 2 = 946 pairs, all at compile time; string_view
    // equality compares the texts, not their addresses.
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        for (std::size_t j = i + 1; j < kCommands.size(); ++j) {
            const CommandInfo &a = kCommands[i], &b = kCommands[j];
            if (a.button == b.button || a.name == b.name || a.accessibleName == b.accessibleName)
                return false;
        }
    return true;
}

// The buttons cover the grid exactly once, in grid order.
constexpr bool GridCovered() {
    // cover counts how many buttons fill each cell; the bounds checks come before any index, so a
    // bad row or column fails the assert instead of reaching outside the array.
    int cover[kGridRows][kGridColumns] = {};
    int previous = -1;
    for (const CommandInfo& c : kCommands) {
        if (c.column < 0 || c.column >= kGridColumns || c.rowSpan < 1) return false;
        if (c.row < 0 || c.row + c.rowSpan > kGridRows) return false;
        // place numbers cells row by row: Chol(B) at 13,1 is 40, AuTo at 13,2 is 41, Svd(A) at
        // 14,0 is 42. Requiring each place above the last both fixes grid order and forbids two
        // buttons on one top cell.
        const int place = c.row * kGridColumns + c.column;
        if (place <= previous) return false;
        previous = place;
        for (int r = c.row; r < c.row + c.rowSpan; ++r) ++cover[r][c.column];
    }
    // The 43 buttons of span 1 and AuTo's span of 2 make 45 = 15 × 3 cells, each of which must be
    // counted exactly once.
    for (const auto& row : cover)
        for (int n : row)
            if (n != 1) return false;
    return true;
}

// Positions 0..42 appear once each; the one command outside the run has -1.
constexpr bool AutoRunComplete() {
    // seen counts each position; -1 is set apart first, so any other negative value, or one of 43
    // or more, fails.
    int seen[kAutoRunCount] = {};
    std::size_t outside = 0;
    for (const CommandInfo& c : kCommands) {
        if (c.autoRun == -1) {
            ++outside;
            continue;
        }
        if (c.autoRun < 0 || c.autoRun >= static_cast<int>(kAutoRunCount)) return false;
        ++seen[c.autoRun];
    }
    for (int n : seen)
        if (n != 1) return false;
    // Exactly one command may stand outside the run: 44 − 43.
    return outside == kCommandCount - kAutoRunCount;
}

// Every command of the run has a picture, drawn from runs without gaps; "AuTo" has none.
constexpr bool GlyphsWellFormed() {
    for (const CommandInfo& c : kCommands) {
        // A picture must be empty exactly for the command outside the run.
        if (IsEmptyGlyph(c.glyph) != (c.autoRun == -1)) return false;
        // Once a None run is seen every later run must be None with empty text, and each used run
        // needs text: runs A, SupOp, None, None pass, while None, A fails.
        bool ended = false;
        for (const GlyphRun& run : c.glyph) {
            if (run.role == GlyphRole::None) {
                ended = true;
                if (!run.text.empty()) return false;
            } else if (ended || run.text.empty()) {
                return false;
            }
        }
    }
    return true;
}

static_assert(kCommands.size() == kCommandCount);
// Each check is evaluated by the compiler, so an edit of the table that breaks a rule stops the
// build with that message and costs nothing at run time.
static_assert(KeysUnique(), "a button, name or accessible name appears twice");
static_assert(GridCovered(), "the buttons must cover the 15 x 3 grid once, in grid order");
static_assert(AutoRunComplete(), "the automatic run must hold each position 0..42 once");
static_assert(GlyphsWellFormed(), "every command of the run needs a picture; AuTo has none");

// Each command is placed at its own position; AutoRunComplete guarantees all 43 entries are
// filled, so no null pointer is left. The pointers are constants because kCommands has static
// storage.
constexpr std::array<const CommandInfo*, kAutoRunCount> MakeAutoOrder() {
    std::array<const CommandInfo*, kAutoRunCount> order{};
    for (const CommandInfo& c : kCommands)
        if (c.autoRun >= 0) order[static_cast<std::size_t>(c.autoRun)] = &c;
    return order;
}
constexpr std::array<const CommandInfo*, kAutoRunCount> kAutoOrder = MakeAutoOrder();

}  // namespace

// The span views the static table, so it stays valid for the life of the program.
std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

// Its pointers point into the same table as AllCommands, so a caller may compare an entry with a
// row by address.
std::span<const CommandInfo* const> AutoRunOrder() {
    return kAutoOrder;
}

// A linear, byte-exact search: "AuTo" is found but "auto" is not, and the AuTo row it returns has
// autoRun -1. Names are unique, so the first match is the only one.
const CommandInfo* FindCommand(std::string_view name) {
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [&](const CommandInfo& c) { return c.name == name; });
    return it == kCommands.end() ? nullptr : &*it;
}

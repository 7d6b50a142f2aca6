// The calculator's buttons as data.  Each row of the command table is the one place a
// command lives: its button, its hint (tooltip), its plain accessible name, the formula its
// button shows, its place in the "Calculate" grid, its position in the automatic run, the
// name the batch tool uses for it, and its handler.  The window builds its buttons and
// pictures from these rows; the batch tool takes its command names and usage from them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "form.h"

// The parts a button's formula is drawn from; each role has its own face and colour.
enum class GlyphRole : std::uint8_t {
    None,      // an unused run
    A,         // the operand A
    B,         // the operand B
    X,         // the coefficient x
    Op,        // operators and brackets
    Fn,        // function names ("max", "det"), slightly smaller
    SupOp,     // superscript operator text ("T", "−1")
    SupX,      // superscript coefficient
    Sub,       // subscript ("2" of the 2-norm)
    Factor,    // factor letters of a decomposition ("QR", "LU")
    SupFactor  // superscript on a factor ("T" of LDLᵀ)
};

// One run of a formula: a piece of UTF-8 text drawn in one role.
struct GlyphRun {
    GlyphRole role = GlyphRole::None;
    std::string_view text;
};

// A button's formula: up to four runs on one baseline, unused runs at the end.  All runs
// unused means the button shows its caption instead ("AuTo").
inline constexpr std::size_t kMaxGlyphRuns = 4;
using GlyphFormula = std::array<GlyphRun, kMaxGlyphRuns>;

struct CommandInfo {
    std::string_view button;          // "SpeedButton18"
    std::string_view hint;            // tooltip text
    std::string_view name;            // the command-line name and label: "inv(A)", "A+B";
                                      // "A^x" / "B^x" for the powers; "AuTo"
    std::string_view accessibleName;  // what a screen reader says: "Inverse of A"
    GlyphFormula glyph;               // the picture; empty for "AuTo"
    int row;                          // grid row 0..14
    int column;                       // 0 commands on A, 1 on B, 2 two-operand and the rest
    int rowSpan;                      // 2 for "AuTo", else 1
    int autoRun;                      // position 0..42 in the automatic run; -1 for "AuTo"
    void (TForm1::*handler)();
};

inline constexpr std::size_t kCommandCount = 44;  // buttons in the grid
inline constexpr std::size_t kAutoRunCount = 43;  // commands of the automatic run
inline constexpr int kGridRows = 15, kGridColumns = 3;

// All 44 buttons, in grid order (row by row, left to right).
std::span<const CommandInfo> AllCommands();

// The 43 commands of the automatic run, in its order.
std::span<const CommandInfo* const> AutoRunOrder();

// The button whose name is `name`, or nullptr.
const CommandInfo* FindCommand(std::string_view name);

// True when the formula has no run to draw.
constexpr bool IsEmptyGlyph(const GlyphFormula& glyph) {
    return glyph[0].role == GlyphRole::None;
}

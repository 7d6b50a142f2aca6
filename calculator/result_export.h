// One command's result as other programs read it: tab-separated and CSV text for spreadsheets,
// Octave/MATLAB, NumPy and LaTeX source, and JSON Lines for batch output.
//
// A CommandResult describes what a command produced, apart from how the Result box lays it
// out: its label, its kind, and its parts (a matrix, a scalar, a dimension, or the list of
// eigenvalues), or the error it ended with.  Each value is written either as the Result box
// shows it (FormatNumber with a precision scale) or in full precision (the shortest decimal
// that reads back to the same 80-bit value).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matrix.h"
#include "results.h"

// The kind of a command's result; the values are the layout codes of the result store.
enum class CommandKind : std::int32_t {
    Matrix = 0,
    Scalar = 1,
    Dimension = 2,
    QR = 3,
    LU = 4,
    Cholesky = 5,
    Svd = 6,
    Eigenvalues = 7,
};

struct ResultPart {
    enum class Type { Matrix, Scalar, Dimension, Eigenvalues };
    Type type = Type::Matrix;
    std::string name;       // "Q", "R", "L", "U", "D", "S", "V"; empty for a one-part result
    RCOMat matrix;          // Matrix: the part is its top-left rows x cols block
    std::int32_t rows = 0;  // Matrix: the shape; Dimension: the two numbers
    std::int32_t cols = 0;
    Extended scalar = 0;         // Scalar
    std::vector<double> re, im;  // Eigenvalues: eigenvalue k is re[k] + im[k] i, k = 0 .. n-1
};

struct CommandResult {
    std::string command;  // the label line without "=": "inv(A)", "LU(B)", "A^(3)"
    CommandKind kind = CommandKind::Matrix;
    std::vector<ResultPart> parts;  // in the order the Result box shows them
    std::string error;              // the message the command ended with; empty on success

    bool failed() const { return !error.empty(); }
};

// ---- Building a result ----
CommandResult ExportMatrix(std::string command, RCOMat m, std::int32_t rows, std::int32_t cols);
CommandResult ExportScalar(std::string command, Extended value);
CommandResult ExportDimension(std::string command, std::int32_t rows, std::int32_t cols);
// QR (Q, R), LU (L, U) and Cholesky (L, D): the first factor r x r, the second r x c.
CommandResult ExportFactors(std::string command, CommandKind kind, RCOMat first, RCOMat second,
                            std::int32_t r, std::int32_t c);
// U (r x r), S (r x c), V (c x c).
CommandResult ExportSvd(std::string command, RCOMat u, RCOMat s, RCOMat v, std::int32_t r,
                        std::int32_t c);
// All n eigenvalues, index 0 .. n-1 (a zero eigenvalue included).
CommandResult ExportEigen(std::string command, std::vector<double> re, std::vector<double> im);
// A command that ended with `message` (a shape error line without its leading blank, or a
// raised error's message with its full stop).
CommandResult ExportError(std::string command, CommandKind kind, std::string message);

// The result a command showed, labelled `command` (copies its parts).
CommandResult ExportOf(std::string command, const Result& result);

// ---- Writing a result ----

enum class ExportFormat { Tsv, Csv, Octave, NumPy, LaTeX, JsonLines };

// "tsv", "csv", "octave", "numpy", "latex", "json" and back.
std::optional<ExportFormat> ExportFormatFromName(std::string_view name);
std::string_view ExportFormatName(ExportFormat format);

struct ExportOptions {
    // The shortest decimals that read back to the exact 80-bit values, instead of the values
    // as the Result box shows them.  JSON Lines is always in full precision.
    bool fullPrecision = false;
    // The precision scale of the values as shown (0 = exponent mode), see FormatNumber.
    Extended scale = 1000;
    // The calculator's decimal separator.  Tab-separated text uses it; CSV uses it and, when
    // it is a comma, separates the fields by ';'.  Octave, NumPy, LaTeX and JSON always
    // write a decimal point.
    char sep = '.';
    // Start with the command's label: a comment line in Octave, NumPy and LaTeX, a line of
    // its own in tab-separated text and CSV (for several results in one output).
    bool label = false;
};

// The text of one result in one format, ending with a line break.  A one-part result is the
// bare value (Octave: "[1 2; 3 4]"; NumPy: "np.array([[1, 2], [3, 4]])"; LaTeX: a bmatrix);
// the parts of a decomposition are named ("L = [...];" on a line each, a "L" line above each
// block in tab-separated text and CSV).  A complex eigenvalue is "1-2i" (LaTeX "1 - 2i",
// NumPy "complex(1, -2)").  A failed result gives its error as a comment ("Error: ..." as a
// line in tab-separated text and CSV).  Throws CalcError("Invalid floating point operation")
// for a value that is not finite (never held by a result of the calculator).
// JsonLines gives ResultToJsonLine.
std::string ExportResult(const CommandResult& result, ExportFormat format,
                         const ExportOptions& options);

// One JSON object on one line, then '\n':
//   {"command":"LU(A)","kind":"lu","parts":[{"name":"L","type":"matrix","shape":[2,2],
//    "values":[["1","0"],["0.5","1"]]},...]}
// Kinds: matrix, scalar, dimension, qr, lu, cholesky, svd, eigenvalues.  Part types: matrix
// (values: rows of strings), scalar ("value": string), dimension ("shape":[2], "values":
// [rows, cols] as numbers), eigenvalues ("shape":[n], "values": [{"re":"1","im":"-2"}, ...]).
// Every number text is the shortest decimal of the 80-bit value with a decimal point.
// A failed command: {"command":"inv(A)","kind":"matrix","error":"..."}.
std::string ResultToJsonLine(const CommandResult& result);

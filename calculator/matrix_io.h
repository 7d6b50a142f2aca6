// Reading a matrix from a file (plain text in the calculator's own syntax, CSV, TSV, Matrix
// Market) and writing a matrix as box text, so an opened file becomes the text of box A or B.
//
// Every reader returns the matrix or an error that names the file, the line and the column
// (1-based, counted in bytes); no reader throws for a bad file, whatever it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "matrix.h"
#include "text_input.h"

enum class MatrixFileFormat {
    Text,          // lines of numbers separated by blanks, as typed into a box
    Csv,           // comma or semicolon separated, decimal point or comma, RFC 4180 quotes
    Tsv,           // tab separated, decimal point or comma
    MatrixMarket,  // %%MatrixMarket matrix array|coordinate real|integer general|symmetric
};

// By the extension of the file name, in any case: .csv, .tsv, .mtx; anything else is Text.
MatrixFileFormat MatrixFileFormatOf(std::string_view path);

// A matrix read from a file can hold at most this many elements, and the file at most
// kMaxMatrixFileBytes bytes: a header that announces more is refused before anything is
// allocated.
inline constexpr std::int64_t kMaxMatrixElements = 10'000'000;
inline constexpr std::int64_t kMaxMatrixFileBytes = std::int64_t{512} << 20;

struct MatrixReadError {
    std::string file;         // the file name as given
    std::int64_t line = 0;    // 1-based; 0 when the fault concerns the whole file
    std::int64_t column = 0;  // 1-based byte column; 0 when the fault concerns the whole line
    std::string reason;       // "'1.2.3' is not a valid floating point value"

    // 'File "m.csv", line 3, column 7: <reason>' (without the place parts that are 0).  No
    // final full stop: the error report of the calculator adds one.
    std::string Message() const;
};

struct MatrixReadResult {
    RCOMat matrix;  // rows x cols (no rows when rows is 0)
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    std::optional<MatrixReadError> error;  // set when the file could not be read

    bool ok() const { return !error.has_value(); }
};

// Reads the text `content` of a file named `fileName` (used in errors only).
//  - Text: the calculator's field splitter and decimal conversion with the separator `sep`.
//    Every line that holds at least one field is a row (lines of blanks are skipped); the
//    columns are the fields of the last row; a shorter row is padded with zeros as in a box, a
//    longer one is an error.
//  - Csv: the field delimiter is ';' when the first record has a semicolon outside quotes,
//    else ','; but with the separator ',' a file whose lines hold at most one comma and no
//    point (outside quotes) is one column of numbers with decimal commas.  Tsv: a tab.  Fields may
//    be quoted ("" inside stands for one quote); blanks and tabs around a field are ignored; a
//    number may use a decimal point or a comma.  Every record must have as many fields as the
//    first; empty lines and lines starting with '#' are skipped.
//  - MatrixMarket: the banner, then '%' comment lines, the size line and the entries; a
//    coordinate entry not given is 0; a symmetric matrix is mirrored from the entries given.
// A UTF-8 byte order mark at the start is skipped; a NUL byte marks a binary file.
MatrixReadResult ParseMatrixFileText(std::string_view content, MatrixFileFormat format,
                                     std::string_view fileName, char sep);

// Reads the file at `path` in the format its extension selects (or the one given).
MatrixReadResult ReadMatrixFile(const std::string& path, char sep);
MatrixReadResult ReadMatrixFile(const std::string& path, MatrixFileFormat format, char sep);

// The box text of the top-left rows x cols block of m: one line per row, the values separated
// by one blank, each the shortest decimal that reads back to the same 80-bit value with the
// separator `sep`; lines joined by '\n' without a final line break.  A row without columns is
// a line of one blank (so that it still counts as a row); no rows give the empty text.
std::string MatrixToBoxText(const RCOMat& m, std::int32_t rows, std::int32_t cols, char sep);

// Open into a box: reads the file and returns its matrix as box text; throws
// CalcError(error.Message()) for a bad file.
std::string ReadMatrixFileAsBoxText(const std::string& path, char sep);

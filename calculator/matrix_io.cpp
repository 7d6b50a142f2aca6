// Matrix files in and box text out.  Each reader walks the file once, keeps the physical line
// number and the byte where that line starts, and stops at the first fault with its place.
#include "matrix_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "calc_error.h"
#include "shortest_decimal.h"

namespace {

// Dropped once from the very start of the content by ParseMatrixFileText, before any reader sees
// the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// At most this many bytes of a field are quoted in an error.
constexpr std::size_t kQuoteLimit = 40;

// Length of the valid UTF-8 sequence at the start of s, or 0.
std::size_t Utf8Length(std::string_view s) {
    // s must not be empty: Quote only passes the rest of a field from an index below its size.
    // Lead bytes 0xC2..0xDF give 2 bytes, 0xE0..0xEF give 3, 0xF0..0xF4 give 4, and any other byte
    // gives 0.
    const unsigned char c = static_cast<unsigned char>(s[0]);
    const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 0;
    // A sequence cut off by the end of s fails, and so does one whose following bytes do not have
    // 10 as their top two bits. So 0xC3 then 0x41 gives 0.
    if (n == 0 || s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
    return n;
}

// A field as an error quotes it: control bytes and bytes that are not UTF-8 become '?', and
// a long field is cut and marked with "...".
std::string Quote(std::string_view field) {
    std::string out = "'";
    std::size_t i = 0;
    // The limit counts bytes of the field, but a multibyte sequence that starts just below it is
    // copied whole, so i can pass the limit by up to three bytes.
    for (; i < field.size() && i < kQuoteLimit;) {
        const unsigned char ch = static_cast<unsigned char>(field[i]);
        // Printable ASCII is copied as it is, and bytes of 128 and up are tried as UTF-8.
        // Everything else becomes '?', including tab, CR, LF and byte 127.
        if (ch >= 32 && ch < 127) {
            out.push_back(static_cast<char>(ch));
            ++i;
        } else if (const std::size_t n = ch >= 128 ? Utf8Length(field.substr(i)) : 0; n > 0) {
            out.append(field.substr(i, n));
            i += n;
        } else {
            out.push_back('?');
            ++i;
        }
    }
    // The ellipsis marks only bytes left out: a 50-byte ASCII field shows its first 40 bytes, then
    // three dots, inside the quotes.
    if (i < field.size()) out += "...";
    out += "'";
    return out;
}

// The calculator's decimal conversion, through the table-driven reading of short plain
// decimals first (the same value, without the general conversion).
bool ToNumber(std::string_view text, char sep, Extended& value) {
    // The general conversion runs only when the fast reading refuses the text.
    return FastDecimalToExtended(text, sep, value) || TryTextToExtended(text, sep, value);
}

std::string NotANumber(std::string_view field) {
    // Every reader reports an unreadable number in this one form, with the field cut and cleaned
    // by Quote.
    return Quote(field) + " is not a valid floating point value";
}

// The result of a failed read.
MatrixReadResult Fail(std::string_view file, std::int64_t line, std::int64_t column,
                      std::string reason) {
    // Only error is set and the matrix stays empty. A line or column of 0 means no place, and
    // Message leaves it out.
    MatrixReadResult r;
    r.error = MatrixReadError{std::string(file), line, column, std::move(reason)};
    return r;
}

bool IsBlankOrTab(char ch) {
    return ch == ' ' || ch == '\t';
}

// Case is folded for ASCII letters only, which covers the file extensions and the Matrix Market
// keywords compared with it.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Walks the lines of a text: a line ends at LF, CR LF or a lone CR; `number` is 1-based.
class LineWalker {
  public:
    // The walker keeps a view, so text must outlive it and every line it hands out.
    explicit LineWalker(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line) {
        // A line end as the last byte yields no further empty line, so text ending in LF has as
        // many lines as the same text without it.
        if (pos_ >= text_.size()) return false;
        ++number_;
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
        line = text_.substr(pos_, end - pos_);
        pos_ = end;
        // Consumes exactly one line end: a CR, then an LF only if it follows that CR or stands
        // alone. So CR LF is one line end, while LF CR is two with an empty line between.
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n' && (pos_ == end || text_[end] == '\r'))
            ++pos_;
        // Kept for end_column, so a fault at the end of the file points just past the last line's
        // text.
        last_length_ = line.size();
        return true;
    }
    std::int64_t number() const { return number_; }
    // The place just after the last line read: for a fault at the end of the file.
    std::int64_t end_column() const { return static_cast<std::int64_t>(last_length_) + 1; }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t last_length_ = 0;
    std::int64_t number_ = 0;
};

// The byte offsets where the fields of a box line start, split as ForEachField splits it
// (runs of codes 1..32 separate; a quoted field runs to its closing quote).  Only used to
// name the column of a fault.
std::vector<std::size_t> FieldStarts(std::string_view line) {
    std::vector<std::size_t> starts;
    const std::size_t n = line.size();
    std::size_t pos = 0;
    // Codes 1 to 32 separate fields. Byte 0 and bytes of 128 and up belong to fields, because of
    // the unsigned cast.
    auto separator = [&](std::size_t p) {
        const unsigned char ch = static_cast<unsigned char>(line[p]);
        return ch >= 1 && ch <= 32;
    };
    for (;;) {
        while (pos < n && separator(pos)) ++pos;
        if (pos >= n) return starts;
        starts.push_back(pos);
        // A quoted field ends after its closing quote, and a doubled quote inside it does not
        // close it. An unclosed quote runs to the end of the line. A byte right after the closing
        // quote starts a new field, so the five bytes "a"b give starts 0 and 3.
        if (line[pos] == '"') {
            ++pos;
            while (pos < n) {
                if (line[pos] == '"') {
                    if (pos + 1 < n && line[pos + 1] == '"') {
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                ++pos;
            }
        } else {
            while (pos < n && !separator(pos)) ++pos;
        }
    }
}

// Turns a field index into a 1-based byte column, and an index past the last field into 0, which
// Message omits. With starts {0, 4}, field 1 is column 5.
std::int64_t Column(const std::vector<std::size_t>& starts, std::size_t field) {
    return field < starts.size() ? static_cast<std::int64_t>(starts[field]) + 1 : 0;
}

// ---- Text as typed ----

MatrixReadResult ReadBoxText(std::string_view text, std::string_view file, char sep) {
    // First pass: the rows (lines with fields) and the column count of the last one.
    struct Row {
        std::string_view line;
        std::int64_t number;
        std::int32_t fields;
    };
    // Rows hold views into text, and lines without fields are dropped here. Their physical line
    // numbers are still kept in the rows that remain, for fault messages.
    std::vector<Row> rows;
    {
        LineWalker walker(text);
        std::string_view line;
        while (walker.Next(line)) {
            const std::int32_t fields = CountFields(line);
            if (fields > 0) rows.push_back(Row{line, walker.number(), fields});
        }
    }
    MatrixReadResult result;
    // A text without any field is not an error: the result has no error and an empty matrix.
    if (rows.empty()) return result;
    // The width comes from the last row: with rows of 3, 2 and 2 fields the matrix has 2 columns,
    // and the first row is refused.
    const std::int32_t c = rows.back().fields;
    const std::int64_t r = static_cast<std::int64_t>(rows.size());
    // Checked before allocating. The product is formed in 64 bits, and the place 0, 0 is given
    // because the fault concerns the whole text.
    if (r * c > kMaxMatrixElements)
        return Fail(file, 0, 0,
                    "the matrix has " + std::to_string(r) + " x " + std::to_string(c) +
                        " elements, more than " + std::to_string(kMaxMatrixElements));
    // Every cell starts at 0, so a row with fewer fields than c keeps zeros in its trailing
    // columns. Rows of 1 and 3 fields give the first row as its value, 0, 0.
    result.matrix.assign(rows.size(), RCOVec(static_cast<std::size_t>(c), Extended(0)));
    std::string scratch;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // The fault points at the first field beyond c: for a row of 3 fields and c = 2, at the
        // third field's column.
        if (row.fields > c)
            return Fail(file, row.number,
                        Column(FieldStarts(row.line), static_cast<std::size_t>(c)),
                        "the line has " + std::to_string(row.fields) +
                            " elements, but the matrix has " + std::to_string(c) +
                            (c == 1 ? " column" : " columns") + " (those of its last row)");
        RCOVec& target = result.matrix[i];
        std::size_t j = 0;
        std::string_view bad;
        std::size_t bad_index = 0;
        bool failed = false;
        // Returning false stops the walk at the first field that is not a number, and its index is
        // kept to find the column.
        ForEachField(row.line, scratch, [&](std::string_view field) {
            if (!ToNumber(field, sep, target[j])) {
                bad = field;
                bad_index = j;
                failed = true;
                return false;
            }
            ++j;
            return true;
        });
        if (failed) {
            const std::string reason = NotANumber(bad);  // before scratch changes
            return Fail(file, row.number, Column(FieldStarts(row.line), bad_index), reason);
        }
    }
    result.rows = static_cast<std::int32_t>(r);
    result.cols = c;
    return result;
}

// ---- CSV and TSV ----

// The field delimiter of a CSV text: ';' when the first record that is not empty or a comment
// has a semicolon outside quotes.  Otherwise ',', except with the decimal comma: a text whose
// records all hold at most one comma and no point or quote outside quotes is then one column
// of numbers with decimal commas (a spreadsheet writes a single column so), marked by '\0'.
// A quoted field shows that the writer quotes its decimal commas, so a bare comma in such a
// text separates fields.
char DetectCsvDelimiter(std::string_view text, char sep) {
    LineWalker walker(text);
    std::string_view line;
    // one_column can only hold with the decimal comma. With a point the walk stops after the first
    // data record and gives ',' unless that record has a semicolon outside quotes.
    bool first = true, one_column = sep == ',';
    while (walker.Next(line)) {
        std::size_t p = 0;
        while (p < line.size() && IsBlankOrTab(line[p])) ++p;
        // Blank records and records starting with '#' after blanks are skipped, just as
        // ReadDelimited skips them, so they never decide the delimiter.
        if (p == line.size() || line[p] == '#') continue;
        bool quoted = false;
        int commas = 0;
        for (char ch : line) {
            // A quote toggles quoting and rules out the one-column reading. Bytes between quotes
            // decide nothing.
            if (ch == '"') {
                quoted = !quoted;
                one_column = false;
            }
            if (quoted) continue;
            // Only the first data record can choose ';'. A semicolon in a later record changes
            // nothing.
            if (ch == ';' && first) return ';';
            if (ch == ',') ++commas;
            if (ch == '.') one_column = false;
        }
        if (commas > 1) one_column = false;
        first = false;
        // While one_column holds, every record is checked. With the decimal comma, records 1,5 and
        // 2,25 give '\0', one column holding 1.5 and 2.25, while 1,5 and 2,25,3 give ','.
        if (!one_column) break;
    }
    // '\0' as delimiter never matches, since ParseMatrixFileText refuses text with a NUL byte, so
    // each record becomes one field.
    return one_column ? '\0' : ',';
}

MatrixReadResult ReadDelimited(std::string_view s, char delim, std::string_view file) {
    // Reads in one pass, keeping the physical line and the byte where it starts, so quoted fields
    // may span lines and faults still get a line and column. Unlike box text, the width comes from
    // the first record.
    const std::size_t n = s.size();
    std::size_t pos = 0, line_start = 0;
    std::int64_t line = 1;
    auto column = [&](std::size_t p) { return static_cast<std::int64_t>(p - line_start) + 1; };
    auto at_line_end = [&](std::size_t p) { return p >= n || s[p] == '\n' || s[p] == '\r'; };
    // CR, LF and CR LF each end one line. line_start then marks the next line's first byte for
    // column().
    auto skip_line_end = [&]() {
        if (pos < n && s[pos] == '\r') ++pos;
        if (pos < n && s[pos] == '\n') ++pos;
        ++line;
        line_start = pos;
    };
    // Spaces are always skipped, tabs only when they do not delimit, so in TSV two tabs in a row
    // hold an empty field.
    auto skip_blanks = [&]() {
        while (pos < n && (s[pos] == ' ' || (s[pos] == '\t' && delim != '\t'))) ++pos;
    };

    MatrixReadResult result;
    std::int64_t cols = -1, first_line = 0, elements = 0;
    std::string scratch;
    RCOVec row;
    while (pos < n) {
        // Empty lines and comment lines are skipped.
        std::size_t p = pos;
        while (p < n && IsBlankOrTab(s[p])) ++p;
        // A record that is empty, blank or starts with '#' after blanks is skipped together with
        // its line end. A '#' later in a record is part of a field.
        if (at_line_end(p) || s[p] == '#') {
            pos = p;
            while (!at_line_end(pos)) ++pos;
            skip_line_end();
            continue;
        }
        // record_line is where the record starts. line moves on while a quoted field spans line
        // ends.
        const std::int64_t record_line = line;
        row.clear();
        if (cols > 0) row.reserve(static_cast<std::size_t>(cols));
        for (;;) {
            skip_blanks();
            const std::int64_t field_line = line, field_column = column(pos);
            std::string_view text;
            // The content is copied into scratch with each doubled quote turned into one. Line
            // ends inside the quotes stay in the value and are counted, CR LF once, at its LF.
            if (pos < n && s[pos] == '"') {
                scratch.clear();
                ++pos;
                bool closed = false;
                while (pos < n) {
                    const char ch = s[pos];
                    if (ch == '"') {
                        if (pos + 1 < n && s[pos + 1] == '"') {
                            scratch.push_back('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    scratch.push_back(ch);
                    ++pos;
                    if (ch == '\n' || (ch == '\r' && (pos >= n || s[pos] != '\n'))) {
                        ++line;
                        line_start = pos;
                    }
                }
                // The fault names the place of the opening quote, not the end of the file.
                if (!closed)
                    return Fail(file, field_line, field_column,
                                "the quote that opens this field is never closed");
                // text views scratch, which the next quoted field overwrites, so it is converted
                // before any further field is read.
                text = scratch;
                skip_blanks();
                // After the closing quote only blanks may follow, then the delimiter or the line
                // end. A quoted 1 followed by x fails at the x.
                if (!at_line_end(pos) && s[pos] != delim)
                    return Fail(file, line, column(pos),
                                "unexpected " + Quote(s.substr(pos, 1)) +
                                    " after the closing quote of a field");
            } else {
                // An unquoted field runs up to the delimiter or the line end, with trailing blanks
                // and tabs trimmed. Leading ones were passed by skip_blanks.
                const std::size_t start = pos;
                while (!at_line_end(pos) && s[pos] != delim) ++pos;
                std::size_t end = pos;
                while (end > start && IsBlankOrTab(s[end - 1])) --end;
                text = s.substr(start, end - start);
            }
            // Too many fields are caught at the first extra field, before it is read. After a
            // first record of 1,2, the record 3,4,5 fails at the field 5.
            if (cols >= 0 && static_cast<std::int64_t>(row.size()) == cols)
                return Fail(file, field_line, field_column,
                            "line " + std::to_string(record_line) + " has more than " +
                                std::to_string(cols) + (cols == 1 ? " field" : " fields") +
                                ", but line " + std::to_string(first_line) + " has " +
                                std::to_string(cols));
            // Two delimiters in a row give this fault, and so do a delimiter at the end of a
            // record and an empty quoted field.
            if (text.empty()) return Fail(file, field_line, field_column, "empty field");
            Extended v;
            // The decimal mark is chosen per field, whatever the box's separator. A field holding
            // a comma reads it as a decimal comma, so a quoted 1,5 is 1.5.
            const char decimal = text.find(',') != std::string_view::npos ? ',' : '.';
            if (!ToNumber(text, decimal, v))
                return Fail(file, field_line, field_column, NotANumber(text));
            // Counted over the whole file as each element arrives, so a huge file fails without
            // building rows past the limit.
            if (++elements > kMaxMatrixElements)
                return Fail(
                    file, field_line, field_column,
                    "the matrix has more than " + std::to_string(kMaxMatrixElements) + " elements");
            row.push_back(v);
            // A delimiter always asks for one more field, which is why a trailing delimiter ends
            // in the empty-field fault.
            if (pos < n && s[pos] == delim) {
                ++pos;
                continue;
            }
            break;
        }
        // The first data record fixes cols and first_line. A shorter later record fails at the
        // place where it ended, on the current physical line.
        if (cols < 0) {
            cols = static_cast<std::int64_t>(row.size());
            first_line = record_line;
        } else if (static_cast<std::int64_t>(row.size()) != cols) {
            return Fail(file, line, column(pos),
                        "line " + std::to_string(record_line) + " has " +
                            std::to_string(row.size()) + (row.size() == 1 ? " field" : " fields") +
                            ", but line " + std::to_string(first_line) + " has " +
                            std::to_string(cols));
        }
        result.matrix.push_back(std::move(row));
        // The moved-from vector is replaced by a fresh one before the next record clears and
        // reserves it.
        row = RCOVec();
        skip_line_end();
    }
    result.rows = static_cast<std::int32_t>(result.matrix.size());
    // With no data record at all, cols is still -1, and the result has 0 rows and 0 columns.
    result.cols = cols < 0 ? 0 : static_cast<std::int32_t>(cols);
    return result;
}

// ---- Matrix Market ----

struct Token {
    std::string_view text;
    std::int64_t column;  // 1-based
};

// The blank-separated tokens of a line into `tokens` (its storage is reused line after line).
void Tokens(std::string_view line, std::vector<Token>& tokens) {
    // Only blanks and tabs separate tokens, and columns are 1-based. In a line of two blanks, then
    // 3, a blank and 4, the tokens are at columns 3 and 5.
    tokens.clear();
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && IsBlankOrTab(line[p])) ++p;
        if (p >= line.size()) break;
        const std::size_t start = p;
        while (p < line.size() && !IsBlankOrTab(line[p])) ++p;
        tokens.push_back(
            Token{line.substr(start, p - start), static_cast<std::int64_t>(start) + 1});
    }
}

// A non-negative decimal integer below 2^62; false for anything else.
bool ParseCount(std::string_view text, std::int64_t& value) {
    // At most 18 digits keeps the value below 10^18, so value * 10 + digit cannot overflow. Signs
    // are refused and leading zeros accepted, so 007 is 7.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    return true;
}

// Requires an optional sign and at least one digit: +3 and -0 pass, while a lone sign, 3.0 and 1e2
// do not.
bool IsIntegerText(std::string_view text) {
    std::size_t p = 0;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    if (p == text.size()) return false;
    for (; p < text.size(); ++p)
        if (text[p] < '0' || text[p] > '9') return false;
    return true;
}

MatrixReadResult ReadMatrixMarket(std::string_view text, std::string_view file) {
    LineWalker walker(text);
    std::string_view line;
    constexpr const char* kExpected =
        "the header must read %%MatrixMarket matrix, then array or coordinate, real or "
        "integer, general or symmetric";
    if (!walker.Next(line) || line.substr(0, 14) != "%%MatrixMarket")
        return Fail(file, 1, 1, "no Matrix Market header: " + std::string(kExpected));
    std::vector<Token> header;
    Tokens(line, header);
    // Points at the offending token, or one past the end of the header line when the token is
    // missing.
    auto header_fault = [&](std::size_t index, std::string reason) {
        const std::int64_t col = index < header.size() ? header[index].column
                                                       : static_cast<std::int64_t>(line.size()) + 1;
        return Fail(file, 1, col, std::move(reason));
    };
    // The prefix test lets a first token like %%MatrixMarketX through, and it is refused here.
    // header cannot be empty, since the line starts with the marker.
    if (header[0].text != "%%MatrixMarket") return header_fault(0, kExpected);
    if (header.size() < 5) return header_fault(header.size(), kExpected);
    if (header.size() > 5)
        return header_fault(5, "unexpected " + Quote(header[5].text) + " after the header");
    // Keywords match in any case, so MATRIX or Array pass.
    if (!EqualsIgnoringCase(header[1].text, "matrix"))
        return header_fault(1, Quote(header[1].text) + " is not supported: " + kExpected);
    const bool coordinate = EqualsIgnoringCase(header[2].text, "coordinate");
    if (!coordinate && !EqualsIgnoringCase(header[2].text, "array"))
        return header_fault(2, Quote(header[2].text) + " is not supported: " + kExpected);
    const bool integer = EqualsIgnoringCase(header[3].text, "integer");
    if (!integer && !EqualsIgnoringCase(header[3].text, "real"))
        return header_fault(3, Quote(header[3].text) + " is not supported: " + kExpected);
    const bool symmetric = EqualsIgnoringCase(header[4].text, "symmetric");
    if (!symmetric && !EqualsIgnoringCase(header[4].text, "general"))
        return header_fault(4, Quote(header[4].text) + " is not supported: " + kExpected);

    // The next line that is neither a comment nor empty.
    auto next_data_line = [&](std::vector<Token>& tokens) {
        // Lines whose first byte is '%' are comments, and lines without tokens are skipped. line
        // is left at the data line, so later faults can use its length.
        while (walker.Next(line)) {
            if (!line.empty() && line[0] == '%') continue;
            Tokens(line, tokens);
            if (!tokens.empty()) return true;
        }
        return false;
    };
    std::vector<Token> tokens;
    if (!next_data_line(tokens))
        return Fail(file, walker.number(), walker.end_column(),
                    "the file ends before the size line");
    // Coordinate files add the number of entries to the size line.
    const std::size_t size_count = coordinate ? 3 : 2;
    const char* size_form = coordinate ? "rows, columns and entries" : "rows and columns";
    if (tokens.size() != size_count)
        return Fail(file, walker.number(),
                    tokens.size() > size_count ? tokens[size_count].column
                                               : static_cast<std::int64_t>(line.size()) + 1,
                    std::string("the size line must give the numbers of ") + size_form);
    std::int64_t dims[3] = {0, 0, 0};
    // ParseCount takes no sign, so a size of -1 fails as not a count.
    for (std::size_t k = 0; k < size_count; ++k)
        if (!ParseCount(tokens[k].text, dims[k]))
            return Fail(file, walker.number(), tokens[k].column,
                        Quote(tokens[k].text) + " is not a count");
    const std::int64_t M = dims[0], N = dims[1];
    // Each factor is checked first, so M * N is only formed when both are within the limit.
    if (M > kMaxMatrixElements || N > kMaxMatrixElements || M * N > kMaxMatrixElements)
        return Fail(file, walker.number(), tokens[0].column,
                    "a matrix of " + std::to_string(M) + " x " + std::to_string(N) +
                        " elements is more than " + std::to_string(kMaxMatrixElements));
    if (symmetric && M != N)
        return Fail(file, walker.number(), tokens[0].column,
                    "a symmetric matrix must be square, not " + std::to_string(M) + " x " +
                        std::to_string(N));
    // A symmetric array lists only the lower triangle with its diagonal, so M = 3 needs 3 * 4 / 2
    // = 6 values. A general array needs M * N, and a coordinate file announces its own count.
    const std::int64_t total = !coordinate ? (symmetric ? M * (M + 1) / 2 : M * N) : dims[2];
    // A symmetric coordinate file is bound by M * N here too, not by its triangle.
    if (coordinate && total > M * N)
        return Fail(file, walker.number(), tokens[2].column,
                    std::to_string(total) + " entries do not fit a matrix of " + std::to_string(M) +
                        " x " + std::to_string(N));

    MatrixReadResult result;
    // Cells the file does not give, such as entries a coordinate file leaves out, stay 0.
    result.matrix.assign(static_cast<std::size_t>(M),
                         RCOVec(static_cast<std::size_t>(N), Extended(0)));
    // Gives the fault text, or nothing on success. Integer files first need a sign and digits
    // only, and every value is read with the decimal point.
    auto value_of = [&](const Token& t, Extended& v) -> std::optional<std::string> {
        if (integer && !IsIntegerText(t.text)) return Quote(t.text) + " is not an integer";
        if (!ToNumber(t.text, '.', v)) return NotANumber(t.text);
        return std::nullopt;
    };
    std::int64_t done = 0;
    const char* what = coordinate ? " entries" : " values";
    if (!coordinate) {
        // Column by column; a symmetric matrix gives the lower triangle of each column.
        std::int64_t i = 0, j = 0;
        while (done < total) {
            if (!next_data_line(tokens))
                return Fail(file, walker.number(), walker.end_column(),
                            "the file ends after " + std::to_string(done) + " of " +
                                std::to_string(total) + what);
            for (const Token& t : tokens) {
                // Several values may share a line. Once total is reached, a further token on the
                // same line is refused at its own column.
                if (done == total)
                    return Fail(file, walker.number(), t.column,
                                "more values than the " + std::to_string(total) +
                                    " the size line announces");
                Extended v;
                if (auto fault = value_of(t, v))
                    return Fail(file, walker.number(), t.column, *fault);
                result.matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
                if (symmetric)
                    result.matrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
                ++done;
                // i walks down the column. At its foot the next column starts at row 0, or at its
                // diagonal when symmetric. For M = 3 symmetric the order is (0,0), (1,0), (2,0),
                // (1,1), (2,1), (2,2), each also stored mirrored.
                if (++i == M) {
                    ++j;
                    i = symmetric ? j : 0;
                }
            }
        }
    } else {
        // One flag per cell, to catch an entry given twice; M * N is within the element limit.
        std::vector<bool> seen(static_cast<std::size_t>(M * N), false);
        while (done < total) {
            if (!next_data_line(tokens))
                return Fail(file, walker.number(), walker.end_column(),
                            "the file ends after " + std::to_string(done) + " of " +
                                std::to_string(total) + what);
            if (tokens.size() != 3)
                return Fail(file, walker.number(),
                            tokens.size() > 3 ? tokens[3].column
                                              : static_cast<std::int64_t>(line.size()) + 1,
                            "an entry must give a row, a column and a value");
            std::int64_t idx[2];
            for (int k = 0; k < 2; ++k) {
                const std::int64_t limit = k == 0 ? M : N;
                // Index 0 passes ParseCount, so the range test refuses it. Row 4 of a 3-row matrix
                // fails as not between 1 and 3.
                if (!ParseCount(tokens[static_cast<std::size_t>(k)].text, idx[k]) || idx[k] < 1 ||
                    idx[k] > limit)
                    return Fail(file, walker.number(), tokens[static_cast<std::size_t>(k)].column,
                                std::string(k == 0 ? "row " : "column ") +
                                    Quote(tokens[static_cast<std::size_t>(k)].text) +
                                    " is not between 1 and " + std::to_string(limit));
            }
            Extended v;
            if (auto fault = value_of(tokens[2], v))
                return Fail(file, walker.number(), tokens[2].column, *fault);
            const std::int64_t i = idx[0] - 1, j = idx[1] - 1;
            auto place = [&](std::int64_t a, std::int64_t b) -> std::vector<bool>::reference {
                return seen[static_cast<std::size_t>(a * N + b)];
            };
            // In a symmetric file the mirrored cell is marked too, so giving both (2,1) and (1,2)
            // is a duplicate. A diagonal entry marks its one cell twice.
            if (place(i, j))
                return Fail(file, walker.number(), tokens[0].column,
                            "the entry (" + std::to_string(idx[0]) + ", " + std::to_string(idx[1]) +
                                ") is given twice");
            place(i, j) = true;
            result.matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
            if (symmetric) {
                place(j, i) = true;
                result.matrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = v;
            }
            ++done;
        }
    }
    // After the last announced value or entry, only comments and blank lines may follow.
    if (next_data_line(tokens))
        return Fail(file, walker.number(), tokens[0].column,
                    "more" + std::string(what) + " than the " + std::to_string(total) +
                        " the size line announces");
    result.rows = static_cast<std::int32_t>(M);
    result.cols = static_cast<std::int32_t>(N);
    if (M == 0) result.matrix.clear();
    return result;
}

}  // namespace

// Builds File "name", line L, column C: reason. A line of 0 drops both place parts, and a column
// of 0 drops the column.
std::string MatrixReadError::Message() const {
    std::string m = "File \"" + file + "\"";
    if (line > 0) {
        m += ", line " + std::to_string(line);
        if (column > 0) m += ", column " + std::to_string(column);
    }
    return m + ": " + reason;
}

MatrixFileFormat MatrixFileFormatOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return MatrixFileFormat::Text;
    const std::string_view ext = name.substr(dot + 1);
    if (EqualsIgnoringCase(ext, "csv")) return MatrixFileFormat::Csv;
    if (EqualsIgnoringCase(ext, "tsv")) return MatrixFileFormat::Tsv;
    if (EqualsIgnoringCase(ext, "mtx")) return MatrixFileFormat::MatrixMarket;
    return MatrixFileFormat::Text;
}

MatrixReadResult ParseMatrixFileText(std::string_view content, MatrixFileFormat format,
                                     std::string_view fileName, char sep) {
    if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        content.remove_prefix(kByteOrderMark.size());
    const std::size_t nul = content.find('\0');
    if (nul != std::string_view::npos) {
        const std::string_view before = content.substr(0, nul);
        const std::int64_t line = 1 + std::count(before.begin(), before.end(), '\n');
        const std::size_t start = before.find_last_of('\n');
        const std::int64_t column =
            static_cast<std::int64_t>(start == std::string_view::npos ? nul : nul - start - 1) + 1;
        return Fail(fileName, line, column, "a NUL byte: this is not a text file");
    }
    switch (format) {
        case MatrixFileFormat::Csv:
            // The delimiter is guessed from the content and the box separator: ';', ',', or '\0'
            // for one column of numbers with decimal commas.
            return ReadDelimited(content, DetectCsvDelimiter(content, sep), fileName);
        case MatrixFileFormat::Tsv:
            return ReadDelimited(content, '\t', fileName);
        case MatrixFileFormat::MatrixMarket:
            return ReadMatrixMarket(content, fileName);
        case MatrixFileFormat::Text:
            break;
    }
    // Text, and any value the switch does not return for, is read as box text with the box's
    // separator.
    return ReadBoxText(content, fileName, sep);
}

MatrixReadResult ReadMatrixFile(const std::string& path, MatrixFileFormat format, char sep) {
    // Binary mode lets CR bytes reach the line walkers untouched.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return Fail(path, 0, 0, std::string("cannot be opened: ") + std::strerror(errno));
    std::string content;
    char buf[1 << 16];
    // Reads 64 KiB chunks until a short read. The size test after each append stops a large file
    // at most one chunk past the limit.
    for (;;) {
        const std::size_t got = std::fread(buf, 1, sizeof buf, f);
        content.append(buf, got);
        if (static_cast<std::int64_t>(content.size()) > kMaxMatrixFileBytes) {
            std::fclose(f);
            return Fail(
                path, 0, 0,
                "the file is larger than " + std::to_string(kMaxMatrixFileBytes >> 20) + " MB");
        }
        if (got < sizeof buf) break;
    }
    const bool failed = std::ferror(f) != 0;
    // errno is taken before fclose can change it.
    const int err = errno;
    std::fclose(f);
    if (failed) return Fail(path, 0, 0, std::string("cannot be read: ") + std::strerror(err));
    return ParseMatrixFileText(content, format, path, sep);
}

MatrixReadResult ReadMatrixFile(const std::string& path, char sep) {
    return ReadMatrixFile(path, MatrixFileFormatOf(path), sep);
}

// Elements are joined by one space and rows by LF, with no line end after the last row. Each
// number is written by ShortestDecimalTo with the given separator.
std::string MatrixToBoxText(const RCOMat& m, std::int32_t rows, std::int32_t cols, char sep) {
    std::string text;
    // No rows gives the empty string. With rows but no columns, each row is a single space.
    if (rows <= 0) return text;
    // The capacity assumes 22 bytes per element plus a line end per row. It only avoids regrowth.
    text.reserve(static_cast<std::size_t>(rows) * (static_cast<std::size_t>(cols) * 22 + 1));
    char buf[kMaxShortestText];
    for (std::int32_t i = 0; i < rows; ++i) {
        if (i > 0) text.push_back('\n');
        if (cols <= 0) {
            text.push_back(' ');
            continue;
        }
        const RCOVec& row = m[static_cast<std::size_t>(i)];
        for (std::int32_t j = 0; j < cols; ++j) {
            if (j > 0) text.push_back(' ');
            text.append(buf, ShortestDecimalTo(buf, row[static_cast<std::size_t>(j)], sep));
        }
    }
    return text;
}

// A read fault becomes a CalcError carrying the full placed message. A good file is written back
// with sep, whatever decimal mark the file itself used.
std::string ReadMatrixFileAsBoxText(const std::string& path, char sep) {
    const MatrixReadResult r = ReadMatrixFile(path, sep);
    if (!r.ok()) throw CalcError(r.error->Message());
    return MatrixToBoxText(r.matrix, r.rows, r.cols, sep);
}

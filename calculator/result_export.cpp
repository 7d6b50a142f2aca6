// Writing one command's result for spreadsheets, Octave, NumPy, LaTeX and JSON Lines.
#include "result_export.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "calc_error.h"
#include "number_format.h"
#include "shortest_decimal.h"

namespace {

// Stores rows and cols as given. The writers loop over these numbers, so m must hold at least rows
// rows of at least cols values each.
ResultPart MatrixPart(std::string name, RCOMat m, std::int32_t rows, std::int32_t cols) {
    ResultPart p;
    p.type = ResultPart::Type::Matrix;
    p.name = std::move(name);
    p.matrix = std::move(m);
    p.rows = rows;
    p.cols = cols;
    return p;
}

std::string_view KindName(CommandKind kind) {
    switch (kind) {
        case CommandKind::Matrix:
            return "matrix";
        case CommandKind::Scalar:
            return "scalar";
        case CommandKind::Dimension:
            return "dimension";
        case CommandKind::QR:
            return "qr";
        case CommandKind::LU:
            return "lu";
        case CommandKind::Cholesky:
            return "cholesky";
        case CommandKind::Svd:
            return "svd";
        case CommandKind::Eigenvalues:
            return "eigenvalues";
    }
    // Reached only for a value outside the listed enumerators.
    return "matrix";
}

// Number texts for one target: the decimal character, and the values as shown or in full.
class Numbers {
  public:
    Numbers(const ExportOptions& o, char decimal, bool latex, bool python)
        : full_(o.fullPrecision),
          scale_(o.scale),
          decimal_(decimal),
          latex_(latex),
          python_(python) {}

    // Appends the text of x to out.
    void Append(std::string& out, Extended x) const {
        // A NaN or infinity aborts the whole export with CalcError instead of writing its text.
        if (!std::isfinite(x)) throw CalcError("Invalid floating point operation");
        // Large enough for either formatter, whichever full_ selects.
        char buf[kMaxNumberText + kMaxShortestText];
        const std::size_t n =
            full_ ? ShortestDecimalTo(buf, x, decimal_) : FormatNumberTo(buf, x, scale_, decimal_);
        const std::string_view text(buf, n);
        if (python_ && text == "-0") {
            // Python reads "-0" as the integer 0; "-0.0" keeps the sign of a negative zero.
            out += "-0.0";
            return;
        }
        // Only LaTeX output looks for an exponent; other targets keep the "E" form unchanged.
        const std::size_t e = latex_ ? text.find('E') : std::string_view::npos;
        if (e == std::string_view::npos) {
            out += text;
            return;
        }
        // LaTeX: "1.5E-7" as "1.5 \times 10^{-7}", without a plus sign or leading zeros.
        std::string_view exp = text.substr(e + 1);
        const bool negative = !exp.empty() && exp[0] == '-';
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.remove_prefix(1);
        const std::size_t nz = exp.find_first_not_of('0');
        // Example: "1.5E-007" gives exp "-007" and negative true; the sign strip leaves "007" and
        // the zero strip leaves "7", so the output is "1.5 \times 10^{-7}". An exponent made only
        // of zeros becomes "0".
        exp = nz == std::string_view::npos ? std::string_view("0") : exp.substr(nz);
        out += text.substr(0, e);
        out += " \\times 10^{";
        if (negative) out += '-';
        out += exp;
        out += '}';
    }
    std::string Text(Extended x) const {
        std::string out;
        Append(out, x);
        return out;
    }
    // The imaginary part's text without its sign, and whether that sign is a minus.
    std::pair<std::string, bool> Unsigned(Extended x) const {
        std::string t = Text(x);
        // Example: -2.5 gives {"2.5", true}; 3 gives {"3", false}.
        const bool minus = !t.empty() && t[0] == '-';
        if (minus) t.erase(0, 1);
        return {t, minus};
    }

  private:
    bool full_;
    Extended scale_;
    char decimal_;
    bool latex_;
    bool python_;
};

// ---- Spreadsheet text: tab-separated and CSV ----

class SheetWriter {
  public:
    // TSV uses a tab. CSV uses a comma, or a semicolon when the decimal separator is itself a
    // comma, so a value like "1,5" is not split into two fields.
    SheetWriter(const ExportOptions& o, bool csv)
        : numbers_(o, o.sep, false, false),
          delim_(csv ? (o.sep == ',' ? ';' : ',') : '\t'),
          csv_(csv) {}

    // A text cell: CSV quotes one that holds the delimiter, a quote or a line break.
    std::string Cell(std::string_view text) const {
        // TSV never quotes.
        if (!csv_) return std::string(text);
        if (text.find_first_of(std::string{delim_, '"', '\n', '\r'}) == std::string_view::npos)
            return std::string(text);
        std::string out = "\"";
        // Inner quotes are doubled, so a"b becomes "a""b" inside the surrounding quotes.
        for (char ch : text) {
            if (ch == '"') out.push_back('"');
            out.push_back(ch);
        }
        return out + "\"";
    }

    void Part(std::string& out, const ResultPart& p) const {
        switch (p.type) {
            case ResultPart::Type::Matrix:
                // The loops use the part's stored shape, not the sizes of the matrix vectors.
                for (std::int32_t i = 0; i < p.rows; ++i) {
                    const RCOVec& row = p.matrix[static_cast<std::size_t>(i)];
                    for (std::int32_t j = 0; j < p.cols; ++j) {
                        if (j > 0) out.push_back(delim_);
                        // A one-column line holds a single value, so it goes through Value for the
                        // decimal-comma quoting; wider lines append their numbers directly.
                        if (p.cols == 1) {
                            Value(out, numbers_.Text(row[static_cast<std::size_t>(j)]), true);
                        } else {
                            numbers_.Append(out, row[static_cast<std::size_t>(j)]);
                        }
                    }
                    out.push_back('\n');
                }
                break;
            case ResultPart::Type::Scalar:
                Value(out, numbers_.Text(p.scalar), true);
                out.push_back('\n');
                break;
            case ResultPart::Type::Dimension:
                // Example: a 3 by 4 result in TSV gives "3", a tab, then "4".
                out += std::to_string(p.rows) + delim_ + std::to_string(p.cols) + "\n";
                break;
            case ResultPart::Type::Eigenvalues:
                for (std::size_t k = 0; k < p.re.size(); ++k) {
                    std::string value = numbers_.Text(p.re[k]);
                    // A zero imaginary part writes the real part alone; otherwise re 1 and im -2
                    // give "1-2i".
                    if (p.im[k] != 0) {
                        const auto [im, minus] = numbers_.Unsigned(p.im[k]);
                        value += minus ? '-' : '+';
                        value += im;
                        value += 'i';
                    }
                    Value(out, value, true);
                    out.push_back('\n');
                }
                break;
        }
    }

  private:
    // A value; in a CSV line of one field, a decimal comma is quoted, so that no reader takes
    // it for the field delimiter.
    void Value(std::string& out, const std::string& text, bool alone) const {
        // Quotes only in CSV with a semicolon delimiter; for example, 1,5 on a line by itself is
        // written as "1,5" with quotes.
        if (csv_ && alone && delim_ == ';' && text.find(',') != std::string::npos) {
            out += '"';
            out += text;
            out += '"';
        } else {
            out += text;
        }
    }

    Numbers numbers_;
    char delim_;
    bool csv_;
};

// Layout: an optional label line, then either one error cell or each part in turn, with a blank
// line between parts and a name line before each named part.
std::string WriteSheet(const CommandResult& r, const ExportOptions& o, bool csv) {
    const SheetWriter w(o, csv);
    std::string out;
    if (o.label) out += w.Cell(r.command) + "\n";
    // A failed result writes no parts.
    if (r.failed()) return out + w.Cell("Error: " + r.error) + "\n";
    for (std::size_t k = 0; k < r.parts.size(); ++k) {
        const ResultPart& p = r.parts[k];
        if (k > 0) out.push_back('\n');
        if (!p.name.empty()) out += w.Cell(p.name) + "\n";
        w.Part(out, p);
    }
    return out;
}

// ---- Source text: Octave, NumPy, LaTeX ----

class SourceWriter {
  public:
    // Source targets always use a point as the decimal separator. The NumPy flag turns on the
    // negative-zero spelling, and the LaTeX flag turns on the exponent rewrite.
    SourceWriter(const ExportOptions& o, ExportFormat f)
        : numbers_(o, '.', f == ExportFormat::LaTeX, f == ExportFormat::NumPy), f_(f) {}

    // Example with re 1 and im -2: NumPy gives "complex(1, -2)", LaTeX gives "1 - 2i", and Octave
    // gives "1-2i". A zero imaginary part gives only the real text.
    std::string Complex(double re, double im) const {
        if (im == 0) return numbers_.Text(re);
        const auto [imText, minus] = numbers_.Unsigned(im);
        switch (f_) {
            case ExportFormat::NumPy:
                return "complex(" + numbers_.Text(re) + ", " + (minus ? "-" : "") + imText + ")";
            case ExportFormat::LaTeX:
                return numbers_.Text(re) + (minus ? " - " : " + ") + imText + "i";
            // Octave, and any other format that reaches this switch.
            default:
                return numbers_.Text(re) + (minus ? "-" : "+") + imText + "i";
        }
    }

    std::string Part(const ResultPart& p) const {
        switch (p.type) {
            case ResultPart::Type::Matrix:
                return Matrix(p);
            case ResultPart::Type::Scalar:
                return numbers_.Text(p.scalar);
            case ResultPart::Type::Dimension: {
                const std::string r = std::to_string(p.rows), c = std::to_string(p.cols);
                // Example for 3 by 4: Octave gives "[3 4]", NumPy gives "(3, 4)", and LaTeX gives
                // "3 \times 4".
                if (f_ == ExportFormat::Octave) return "[" + r + " " + c + "]";
                if (f_ == ExportFormat::NumPy) return "(" + r + ", " + c + ")";
                return r + " \\times " + c;
            }
            case ResultPart::Type::Eigenvalues:
                return Eigenvalues(p);
        }
        // Reached only for a type value outside the enumerators.
        return {};
    }

  private:
    // How one target writes a matrix: around it, around and between its rows, between the
    // elements of a row.  A vector is written as one row (Octave: a column).
    struct Brackets {
        const char* open;
        const char* row_open;
        const char* element;
        const char* row_close;
        const char* row;
        const char* close;
    };
    const Brackets& Syntax() const {
        // Traced for rows [1,2] and [3,4]: Octave gives "[1 2; 3 4]" and NumPy gives
        // "np.array([[1, 2], [3, 4]])". In LaTeX, the rows "1 & 2" and "3 & 4" are joined by " \\"
        // and a line break inside a bmatrix.
        static constexpr Brackets kOctave{"[", "", " ", "", "; ", "]"};
        static constexpr Brackets kNumPy{"np.array([", "[", ", ", "]", ", ", "])"};
        static constexpr Brackets kLaTeX{"\\begin{bmatrix}\n", "", " & ", "", " \\\\\n",
                                         "\n\\end{bmatrix}"};
        // Every format other than Octave and NumPy gets the LaTeX table; sheet and JSON formats
        // are dispatched by ExportResult before WriteSource is reached.
        return f_ == ExportFormat::Octave ? kOctave : f_ == ExportFormat::NumPy ? kNumPy : kLaTeX;
    }

    // An empty matrix keeps its shape where the target can say it.
    std::string Empty(std::int32_t rows, std::int32_t cols, bool vector) const {
        const std::string shape = std::to_string(rows) + ", " + std::to_string(cols);
        // In Octave, a 0 by 0 matrix is "[]" and any other empty shape is "zeros(rows, cols)".
        // LaTeX has no form for an empty shape, so it writes an empty bmatrix.
        if (f_ == ExportFormat::Octave)
            return rows == 0 && cols == 0 ? "[]" : "zeros(" + shape + ")";
        if (f_ == ExportFormat::NumPy) return vector ? "np.zeros(0)" : "np.zeros((" + shape + "))";
        return "\\begin{bmatrix}\\end{bmatrix}";
    }

    std::string Matrix(const ResultPart& p) const {
        // A shape with a zero or negative side is written as empty before any row is read.
        if (p.rows <= 0 || p.cols <= 0) return Empty(p.rows, p.cols, false);
        const Brackets& b = Syntax();
        std::string out;
        // Reserves about 12 characters per element; longer texts only make the string grow again.
        out.reserve(static_cast<std::size_t>(p.rows) * static_cast<std::size_t>(p.cols) * 12);
        out += b.open;
        for (std::int32_t i = 0; i < p.rows; ++i) {
            const RCOVec& row = p.matrix[static_cast<std::size_t>(i)];
            if (i > 0) out += b.row;
            out += b.row_open;
            for (std::int32_t j = 0; j < p.cols; ++j) {
                if (j > 0) out += b.element;
                numbers_.Append(out, row[static_cast<std::size_t>(j)]);
            }
            out += b.row_close;
        }
        out += b.close;
        return out;
    }

    std::string Eigenvalues(const ResultPart& p) const {
        const std::size_t n = p.re.size();
        // With no eigenvalues, Octave gives "zeros(0, 1)" and NumPy gives "np.zeros(0)".
        if (n == 0) return Empty(0, 1, true);
        const Brackets& b = Syntax();
        // NumPy writes the eigenvalues as one flat list without per-row brackets. The other
        // targets separate them with the row separator, so Octave gives a column such as "[1; 2]".
        std::string out = f_ == ExportFormat::NumPy ? "np.array([" : b.open;
        for (std::size_t k = 0; k < n; ++k) {
            if (k > 0) out += f_ == ExportFormat::NumPy ? ", " : b.row;
            out += Complex(p.re[k], p.im[k]);
        }
        out += b.close;
        return out;
    }

    Numbers numbers_;
    ExportFormat f_;
};

// A comment line of the target; line breaks inside the text become blanks.
std::string Comment(ExportFormat f, std::string text) {
    // Both line-break characters become blanks, so the text stays on the single comment line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    // NumPy uses "#"; Octave and LaTeX use "%".
    return (f == ExportFormat::NumPy ? "# " : "% ") + text + "\n";
}

std::string WriteSource(const CommandResult& r, const ExportOptions& o, ExportFormat f) {
    const SourceWriter w(o, f);
    std::string out;
    if (o.label) out += Comment(f, r.command);
    if (r.failed()) return out + Comment(f, "Error: " + r.error);
    // A single unnamed part, such as a plain matrix result, is written as a bare expression
    // without "name = ".
    if (r.parts.size() == 1 && r.parts[0].name.empty()) return out + w.Part(r.parts[0]) + "\n";
    for (std::size_t k = 0; k < r.parts.size(); ++k) {
        const ResultPart& p = r.parts[k];
        out += p.name + " = " + w.Part(p);
        // In Octave, the trailing ";" keeps the assignment from echoing its value.
        if (f == ExportFormat::Octave) out += ";";
        // LaTeX ends every line except the last with ",\quad".
        if (f == ExportFormat::LaTeX && k + 1 < r.parts.size()) out += ",\\quad";
        out += "\n";
    }
    return out;
}

}  // namespace

// ---- Building ----

CommandResult ExportMatrix(std::string command, RCOMat m, std::int32_t rows, std::int32_t cols) {
    // The fields in order are command, kind, parts and error. The error stays empty here, and the
    // parts are added below.
    CommandResult r{std::move(command), CommandKind::Matrix, {}, {}};
    r.parts.push_back(MatrixPart({}, std::move(m), rows, cols));
    return r;
}

CommandResult ExportScalar(std::string command, Extended value) {
    CommandResult r{std::move(command), CommandKind::Scalar, {}, {}};
    ResultPart p;
    p.type = ResultPart::Type::Scalar;
    p.scalar = value;
    r.parts.push_back(std::move(p));
    return r;
}

CommandResult ExportDimension(std::string command, std::int32_t rows, std::int32_t cols) {
    CommandResult r{std::move(command), CommandKind::Dimension, {}, {}};
    ResultPart p;
    p.type = ResultPart::Type::Dimension;
    p.rows = rows;
    p.cols = cols;
    r.parts.push_back(std::move(p));
    return r;
}

CommandResult ExportFactors(std::string command, CommandKind kind, RCOMat first, RCOMat second,
                            std::int32_t r, std::int32_t c) {
    // The two letters give the part names: QR gives Q and R, LU gives L and U, and any other kind
    // gives L and D. The first factor is stored as r by r, the second as r by c.
    const char* names = kind == CommandKind::QR ? "QR" : kind == CommandKind::LU ? "LU" : "LD";
    CommandResult res{std::move(command), kind, {}, {}};
    res.parts.push_back(MatrixPart(std::string(1, names[0]), std::move(first), r, r));
    res.parts.push_back(MatrixPart(std::string(1, names[1]), std::move(second), r, c));
    return res;
}

CommandResult ExportSvd(std::string command, RCOMat u, RCOMat s, RCOMat v, std::int32_t r,
                        std::int32_t c) {
    CommandResult res{std::move(command), CommandKind::Svd, {}, {}};
    // U is stored as r by r, S as r by c, and V as c by c.
    res.parts.push_back(MatrixPart("U", std::move(u), r, r));
    res.parts.push_back(MatrixPart("S", std::move(s), r, c));
    res.parts.push_back(MatrixPart("V", std::move(v), c, c));
    return res;
}

CommandResult ExportEigen(std::string command, std::vector<double> re, std::vector<double> im) {
    CommandResult r{std::move(command), CommandKind::Eigenvalues, {}, {}};
    ResultPart p;
    p.type = ResultPart::Type::Eigenvalues;
    p.re = std::move(re);
    p.im = std::move(im);
    // Pads missing imaginary parts with zeros and drops extra ones, so every writer can index im
    // with the indices of re.
    p.im.resize(p.re.size());
    r.parts.push_back(std::move(p));
    return r;
}

CommandResult ExportError(std::string command, CommandKind kind, std::string message) {
    // No parts; only the message is stored.
    return CommandResult{std::move(command), kind, {}, std::move(message)};
}

CommandResult ExportOf(std::string command, const Result& result) {
    // Rows come from the outer vector and columns from the first row; an empty matrix is 0 by 0.
    const auto shape = [](const RCOMat& m) {
        return std::pair{static_cast<std::int32_t>(m.size()),
                         m.empty() ? 0 : static_cast<std::int32_t>(m[0].size())};
    };
    struct Visitor {
        // Held by reference and moved from in each overload. std::visit calls exactly one
        // overload, so the command is moved only once.
        std::string& command;
        decltype(shape)& shapeOf;
        CommandResult operator()(const ::MatrixResult& r) const {
            const auto [rows, cols] = shapeOf(r.value);
            return ExportMatrix(std::move(command), r.value, rows, cols);
        }
        CommandResult operator()(const ::ScalarResult& r) const {
            return ExportScalar(std::move(command), r.value);
        }
        CommandResult operator()(const ::DimensionResult& r) const {
            return ExportDimension(std::move(command), r.rows, r.cols);
        }
        CommandResult operator()(const FactorsResult& r) const {
            using K = FactorsResult::Kind;
            // Any factor kind other than QR and LU maps to Cholesky.
            const CommandKind kind = r.kind == K::QR   ? CommandKind::QR
                                     : r.kind == K::LU ? CommandKind::LU
                                                       : CommandKind::Cholesky;
            // The shape comes from the second factor; ExportFactors then takes the first factor as
            // rows by rows.
            const auto [rows, cols] = shapeOf(r.second);
            return ExportFactors(std::move(command), kind, r.first, r.second, rows, cols);
        }
        CommandResult operator()(const ::SvdResult& r) const {
            // S gives r by c, from which U and V are sized as r by r and c by c.
            const auto [rows, cols] = shapeOf(r.S);
            return ExportSvd(std::move(command), r.U, r.S, r.V, rows, cols);
        }
        CommandResult operator()(const ::EigenResult& r) const {
            return ExportEigen(std::move(command), r.re, r.im);
        }
    };
    return std::visit(Visitor{command, shape}, result);
}

// ---- Writing ----

std::optional<ExportFormat> ExportFormatFromName(std::string_view name) {
    // Searches the six formats by name: "json" names JSON Lines, and an unknown name gives
    // nullopt.
    for (ExportFormat f : {ExportFormat::Tsv, ExportFormat::Csv, ExportFormat::Octave,
                           ExportFormat::NumPy, ExportFormat::LaTeX, ExportFormat::JsonLines})
        if (ExportFormatName(f) == name) return f;
    return std::nullopt;
}

std::string_view ExportFormatName(ExportFormat format) {
    switch (format) {
        case ExportFormat::Tsv:
            return "tsv";
        case ExportFormat::Csv:
            return "csv";
        case ExportFormat::Octave:
            return "octave";
        case ExportFormat::NumPy:
            return "numpy";
        case ExportFormat::LaTeX:
            return "latex";
        case ExportFormat::JsonLines:
            return "json";
    }
    // Reached only for a value outside the listed enumerators.
    return "tsv";
}

std::string ExportResult(const CommandResult& result, ExportFormat format,
                         const ExportOptions& options) {
    switch (format) {
        case ExportFormat::Tsv:
            return WriteSheet(result, options, false);
        case ExportFormat::Csv:
            return WriteSheet(result, options, true);
        case ExportFormat::JsonLines:
            return ResultToJsonLine(result);
        // Octave, NumPy and LaTeX.
        default:
            return WriteSource(result, options, format);
    }
}

namespace {

// The values of a matrix part as a JSON array of rows of strings.  The number texts hold only
// digits, a sign, a point and "E", which need no escaping, so a million of them are written
// straight into one text instead of a million JSON values.
std::string MatrixValuesJson(const ResultPart& p, const Numbers& numbers) {
    std::string out;
    // Negative shape values count as zero, so the size estimate cannot wrap around. It allows
    // about 24 characters per number, plus two brackets per row and two for the outer array.
    out.reserve(static_cast<std::size_t>(std::max(p.rows, 0)) *
                    (static_cast<std::size_t>(std::max(p.cols, 0)) * 24 + 2) +
                2);
    out.push_back('[');
    for (std::int32_t i = 0; i < p.rows; ++i) {
        if (i > 0) out.push_back(',');
        out.push_back('[');
        const RCOVec& row = p.matrix[static_cast<std::size_t>(i)];
        for (std::int32_t c = 0; c < p.cols; ++c) {
            if (c > 0) out.push_back(',');
            // Each number becomes a JSON string; for example, a row holding 1 and 2.5 becomes
            // ["1","2.5"].
            out.push_back('"');
            numbers.Append(out, row[static_cast<std::size_t>(c)]);
            out.push_back('"');
        }
        out.push_back(']');
    }
    out.push_back(']');
    return out;
}

}  // namespace

std::string ResultToJsonLine(const CommandResult& r) {
    using Json = nlohmann::ordered_json;
    ExportOptions full;
    // JSON lines ignore the caller's options: they always use full precision and a point as the
    // separator.
    full.fullPrecision = true;
    const Numbers numbers(full, '.', false, false);
    std::vector<std::string> arrays;
    // ordered_json keeps keys in insertion order. The splice after the dump relies on a matrix
    // part's "values", inserted last, also being written last.
    Json j;
    j["command"] = r.command;
    j["kind"] = KindName(r.kind);
    if (r.failed()) {
        j["error"] = r.error;
    } else {
        Json parts = Json::array();
        for (const ResultPart& p : r.parts) {
            Json part;
            part["name"] = p.name;
            switch (p.type) {
                case ResultPart::Type::Matrix: {
                    // Each shape describes the values: [rows, cols] for a matrix, [] for a scalar,
                    // [2] for a dimension pair, and [n] for n eigenvalues.
                    part["type"] = "matrix";
                    part["shape"] = Json::array({p.rows, p.cols});
                    // The index of its text in `arrays`, put in place after the dump.
                    part["values"] = arrays.size();
                    arrays.push_back(MatrixValuesJson(p, numbers));
                    break;
                }
                case ResultPart::Type::Scalar:
                    part["type"] = "scalar";
                    part["shape"] = Json::array();
                    part["value"] = numbers.Text(p.scalar);
                    break;
                case ResultPart::Type::Dimension:
                    part["type"] = "dimension";
                    part["shape"] = Json::array({2});
                    part["values"] = Json::array({p.rows, p.cols});
                    break;
                case ResultPart::Type::Eigenvalues: {
                    part["type"] = "eigenvalues";
                    part["shape"] = Json::array({p.re.size()});
                    Json values = Json::array();
                    // Each eigenvalue becomes an object with "re" and "im" strings, and the
                    // imaginary part is written even when it is zero.
                    for (std::size_t k = 0; k < p.re.size(); ++k)
                        values.push_back(
                            Json{{"re", numbers.Text(p.re[k])}, {"im", numbers.Text(p.im[k])}});
                    part["values"] = std::move(values);
                    break;
                }
            }
            parts.push_back(std::move(part));
        }
        j["parts"] = std::move(parts);
    }
    // An indent of -1 gives compact output, with "," and ":" and no spaces, which is the form the
    // key search below expects. Invalid UTF-8 in the command or error text is replaced rather than
    // thrown.
    std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (!arrays.empty()) {
        // A matrix part's "values" is its last key, so it ends the part's object; in a string
        // every quote is escaped, so the key with a number after it is ours.
        std::size_t total = text.size();
        for (const std::string& a : arrays) total += a.size();
        std::string out;
        out.reserve(total + 1);
        std::size_t pos = 0;
        for (std::size_t k = 0; k < arrays.size(); ++k) {
            // Example: for the first matrix part, the text ,"values":0} is found and replaced by
            // ,"values": followed by that part's array and "}".
            const std::string key = ",\"values\":" + std::to_string(k) + "}";
            // Searching from pos takes the placeholders in order, which matches the order in which
            // arrays was filled.
            const std::size_t at = text.find(key, pos);
            out.append(text, pos, at - pos);
            out += ",\"values\":";
            out += arrays[k];
            out += '}';
            pos = at + key.size();
        }
        out.append(text, pos);
        text.swap(out);
    }
    // Ends the object with a newline, so each result takes one line.
    text.push_back('\n');
    return text;
}

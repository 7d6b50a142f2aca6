/*
 * Prints a calculation result as text lines appended to a line list. ShowResult ends the last
 * (label) line with "=", opens an empty line, and hands the result to Printer through std::visit.
 * Each Printer overload writes onto or after that trailing empty line and leaves an empty line
 * last, so later output starts on a fresh line. ElementCount separately reports how many numbers a
 * result holds.
 */
#include "result_display.h"

#include <string>
#include <type_traits>

#include "number_format.h"

namespace {

constexpr std::size_t kField = 10;  // cell width ("%10s")

// Appends the number's text right-aligned in the 10-character field; a longer text stays
// whole and pushes the rest of the line to the right.
void AppendField(std::string& line, Extended x, Extended scale, char sep) {
    char buf[kMaxNumberText];
    const std::size_t len = FormatNumberTo(buf, x, scale, sep);
    // Pads only when the text is shorter than the field: a 4-character text gets 6 leading blanks,
    // a 12-character one gets none.
    if (len < kField) line.append(kField - len, ' ');
    line.append(buf, len);
}

class Printer {
  public:
    Printer(Extended scale, char sep, Lines& box, const std::stop_token& stop)
        : scale_(scale), sep_(sep), box_(box), stop_(stop) {}

    // Matrix block: each row goes onto the empty last line, followed by a new empty line.
    void Block(const RCOMat& M) {
        for (const RCOVec& row : M) {
            // The stop is checked once per row, so a long matrix can be cut off between rows; the
            // lines already written stay in the box.
            if (stop_.stop_requested()) throw CommandStopped{};
            std::string& line = box_.back();
            // Each value takes a leading blank plus at least kField characters.
            line.reserve(line.size() + row.size() * (kField + 1));
            for (const Extended v : row) {
                line.push_back(' ');
                AppendField(line, v, scale_, sep_);
            }
            box_.emplace_back();
        }
    }
    void Heading(const char* text) {
        box_.emplace_back(text);
        box_.emplace_back();
    }
    void ValueLine(std::string line) {
        box_.push_back(std::move(line));
        box_.emplace_back();
    }

    void operator()(const MatrixResult& r) { Block(r.value); }
    void operator()(const ScalarResult& r) {
        std::string line = "   ";
        AppendField(line, r.value, scale_, sep_);
        ValueLine(std::move(line));
    }
    void operator()(const DimensionResult& r) {
        // Example: a 3 by 4 result prints as seven blanks, then "3*4".
        ValueLine("       " + std::to_string(r.rows) + "*" + std::to_string(r.cols));
    }
    void operator()(const FactorsResult& r) {
        using Kind = FactorsResult::Kind;
        Heading(r.kind == Kind::QR ? "   Q:" : "   L:");
        Block(r.first);
        // QR results get "R:", LU gets "U:", and any other kind gets "D:".
        Heading(r.kind == Kind::QR ? "   R:" : (r.kind == Kind::LU ? "   U:" : "   D:"));
        Block(r.second);
    }
    void operator()(const SvdResult& r) {
        Heading("   U:");
        Block(r.U);
        Heading("   S:");
        Block(r.S);
        Heading("   V:");
        Block(r.V);
    }
    void operator()(const EigenResult& r) {
        // Values are pushed as new lines rather than written onto the trailing empty line, so that
        // line stays blank and this adds one more blank line before them.
        box_.emplace_back();
        for (std::size_t k = 0; k < r.re.size(); ++k) {
            std::string line = " ";
            AppendField(line, r.re[k], scale_, sep_);
            // A real eigenvalue, zero included, gets the real line.
            if (r.im[k] != 0) {
                line.push_back('+');
                AppendField(line, r.im[k], scale_, sep_);
                line.push_back('i');
            }
            box_.push_back(std::move(line));
        }
        box_.emplace_back();
    }

  private:
    Extended scale_;
    char sep_;
    Lines& box_;
    // Held by reference, so a Printer must not outlive the token passed to ShowResult.
    const std::stop_token& stop_;
};

}  // namespace

void ShowResult(const Result& result, Extended scale, char sep, Lines& box,
                const std::stop_token& stop) {
    // An empty box gets a line, so "=" always has a label line to end.
    if (box.empty()) box.emplace_back();
    box.back().append("=");
    box.emplace_back();
    std::visit(Printer(scale, sep, box, stop), result);
}

std::int64_t ElementCount(const Result& result) {
    // Counts numbers by shape: a 3 by 2 matrix gives 6; an SVD whose U, S and V are 2 by 2, 2 by 3
    // and 3 by 3 gives 4+6+9 = 19; an eigenvalue counts twice, for its real and imaginary parts.
    const auto count = [](const RCOMat& M) {
        std::int64_t n = 0;
        for (const auto& row : M) n += static_cast<std::int64_t>(row.size());
        return n;
    };
    return std::visit(
        [&](const auto& r) -> std::int64_t {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, MatrixResult>) return count(r.value);
            if constexpr (std::is_same_v<T, FactorsResult>) return count(r.first) + count(r.second);
            if constexpr (std::is_same_v<T, SvdResult>) return count(r.U) + count(r.S) + count(r.V);
            if constexpr (std::is_same_v<T, EigenResult>)
                return static_cast<std::int64_t>(r.re.size() * 2);
            // Scalar and dimension results both end here and count as 1, although a dimension
            // holds two numbers.
            return 1;
        },
        result);
}

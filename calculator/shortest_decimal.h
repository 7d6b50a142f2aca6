// The shortest decimal text of an 80-bit value that reads back to the same value bit for bit.
//
// The decimal conversion of the box text (TryTextToExtended) rounds correctly to the nearest
// 80-bit value, ties to even.  So a decimal reads back to x exactly when it lies in x's
// rounding interval: between the midpoints to x's two neighbours, the midpoints themselves
// included when x's significand is even.  ShortestDecimal picks, among the decimals with the
// fewest significant digits inside that interval, the one nearest to x.  A 64-bit significand
// never needs more than 21 significant digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "matrix.h"

// Longest text ShortestDecimalTo can produce ("-1.23456789012345678901E-4951" is 29), plus
// room to spare.
inline constexpr std::size_t kMaxShortestText = 40;

// The digits of the shortest decimal: value = 0.d1 d2 ... dn x 10^exp10, d1 != 0, no trailing
// zero digit; n = 0 for a zero of either sign.
struct ShortestDigits {
    bool negative = false;
    int n = 0;
    int exp10 = 0;
    char digits[24] = {};
};

// The shortest decimal of a finite x (a denormal or a signed zero included).  Cost: a few
// 64-bit products against a table of 192-bit powers of ten built on first use (about 300 KB,
// a few milliseconds); a value whose digit is undecided by the table falls back to exact
// big-integer arithmetic.
ShortestDigits ShortestDigitsOf(Extended x);

// Writes the shortest decimal of x into buf (at least kMaxShortestText bytes) and returns
// its length.  The layout follows the general format: fixed notation for
// 0.0001 <= |x| < 10^16 ("1234.5", "0.001", "-0"), otherwise one digit, the separator and
// the rest, "E" and the exponent ("1.5E-7", "2E16", "-3.3621031431120935063E-4932").
// A non-finite x (never held by a matrix of the calculator) gives "INF", "-INF" or "NAN".
std::size_t ShortestDecimalTo(char* buf, Extended x, char sep);
std::string ShortestDecimal(Extended x, char sep);

// Reads a decimal in the plain form [sign] digits [sep digits] [E|e [sign] digits], without
// blanks, of at most 21 significant digits, whose value is a normal 80-bit number: sets value
// to the nearest 80-bit value (a tie to the even significand), exactly what TryTextToExtended
// gives, from the same table and without the general conversion.  Returns false for any other
// text and in the rare case the table cannot decide the rounding; the caller then uses
// TryTextToExtended.
bool FastDecimalToExtended(std::string_view text, char sep, Extended& value);

namespace shortest_decimal_detail {
// The same digits as ShortestDigitsOf, computed with exact big-integer arithmetic only (slow;
// for tests of the table path).
ShortestDigits ShortestDigitsExact(Extended x);
}  // namespace shortest_decimal_detail

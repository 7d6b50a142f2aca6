// Pieces of decimal text shared by the number printers and the number readers.
#pragma once

namespace decimal_text {

// Writes the n >= 1 significant digits of a value 0.d1d2…dn × 10^exp10 in positional form,
// with `sep` as the decimal separator: "1200", "12.5", "0.00125".  Returns the end.
inline char* PutPositional(char* out, const char* digits, int n, int exp10, char sep) {
    int used = 0;
    if (exp10 <= 0) {
        *out++ = '0';
    } else {
        for (; used < exp10; ++used) *out++ = used < n ? digits[used] : '0';
    }
    if (used < n) {
        *out++ = sep;
        for (int z = exp10; z < 0; ++z) *out++ = '0';
        for (; used < n; ++used) *out++ = digits[used];
    }
    return out;
}

// Writes the n >= 1 digits as the mantissa of a scientific form, "d1" or "d1.d2…dn".
inline char* PutMantissa(char* out, const char* digits, int n, char sep) {
    *out++ = digits[0];
    if (n > 1) {
        *out++ = sep;
        for (int i = 1; i < n; ++i) *out++ = digits[i];
    }
    return out;
}

// Reads the exponent part "e" or "E", an optional sign and at least one digit, if the text
// at p starts with 'e' or 'E'; p moves past it.  The magnitude stops growing once it passes
// `cap` (enough to overflow or underflow any value).  False when the 'e' has no digits.
inline bool ReadExponent(const char*& p, const char* end, int cap, int& exponent) {
    exponent = 0;
    if (p >= end || (*p != 'e' && *p != 'E')) return true;
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* const digits = p;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (exponent < cap) exponent = exponent * 10 + (*p - '0');
    if (p == digits) return false;
    if (negative) exponent = -exponent;
    return true;
}

}  // namespace decimal_text

// Shortest round-trip decimals: known texts, the round trip through the calculator's own
// conversion bit for bit, shortness (no decimal with one digit less reads back), agreement
// with the correctly rounded digits glibc prints, and the table path against exact big
// integers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "shortest_decimal.h"
#include "text_input.h"

namespace {

bool SameBits(Extended a, Extended b) {
    return std::memcmp(&a, &b, 10) == 0;
}

// An 80-bit value from its fields.  Arithmetic never makes a set top bit with a zero exponent
// or a clear one with a non-zero exponent, so neither is asked for.
Extended FromBits(bool negative, int biased, std::uint64_t m) {
    Extended x = 0;
    const std::uint16_t se = static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
    std::memcpy(&x, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
    return x;
}

struct KnownCase {
    const char* name;
    Extended x;
    char sep;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const KnownCase& c) {
    return os << c.name;
}

const KnownCase kKnown[] = {
    {"Zero", 0.0L, '.', "0"},
    {"NegativeZero", -0.0L, '.', "-0"},
    {"One", 1.0L, '.', "1"},
    {"Tenth", 0.1L, '.', "0.1"},
    {"Third", 1.0L / 3, '.', "0.33333333333333333334"},
    {"NegativeHalfAndTwo", -2.5L, '.', "-2.5"},
    {"Integer", 123456789.0L, '.', "123456789"},
    {"LargestFixed", 9999999999999999.0L, '.', "9999999999999999"},
    {"TenToSixteen", 1e16L, '.', "1E16"},
    {"TenToTwentySeven", 1e27L, '.', "1E27"},
    {"SmallestFixed", 0.0001L, '.', "0.0001"},
    {"BelowFixed", 0.00001L, '.', "1E-5"},
    {"TwoToSixtyThree", 0x1p63L, '.', "9.223372036854775808E18"},
    {"TwoToSixtyFour", 0x1p64L, '.', "1.8446744073709551616E19"},
    {"Largest", FromBits(false, 0x7ffe, ~0ULL), '.', "1.189731495357231765E4932"},
    {"NegativeLargest", FromBits(true, 0x7ffe, ~0ULL), '.', "-1.189731495357231765E4932"},
    {"SmallestNormal", FromBits(false, 1, 1ULL << 63), '.', "3.3621031431120935063E-4932"},
    {"SmallestDenormal", FromBits(false, 0, 1), '.', "4E-4951"},
    {"LargestDenormal", FromBits(false, 0, (1ULL << 63) - 1), '.', "3.362103143112093506E-4932"},
    {"CommaSeparator", -1234.5L, ',', "-1234,5"},
    {"CommaSmall", 0.001L, ',', "0,001"},
    {"CommaScientific", 1.5e-7L, ',', "1,5E-7"},
};

class ShortestKnown : public ::testing::TestWithParam<KnownCase> {};

TEST_P(ShortestKnown, Text) {
    const KnownCase& c = GetParam();
    EXPECT_EQ(ShortestDecimal(c.x, c.sep), c.text);
    Extended back = 1;
    ASSERT_TRUE(TryTextToExtended(c.text, c.sep, back));
    EXPECT_TRUE(SameBits(back, c.x));
}

INSTANTIATE_TEST_SUITE_P(Values, ShortestKnown, ::testing::ValuesIn(kKnown),
                         [](const auto& info) { return std::string(info.param.name); });

// Seeded values over the whole range: random bit patterns at every exponent, denormals, the
// values next to powers of two (where the interval below is half as wide), integers and
// decimals typed with few digits.
std::vector<Extended> SampleValues(std::size_t count, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<Extended> v;
    v.reserve(count);
    for (std::size_t i = 0; v.size() < count; ++i) {
        const bool negative = (rng() & 1) != 0;
        switch (i % 8) {
            case 0:
                v.push_back(
                    FromBits(negative, static_cast<int>(rng() % 0x7ffe) + 1, rng() | (1ULL << 63)));
                break;
            case 1:
                v.push_back(FromBits(negative, 0, rng() >> (1 + rng() % 63)));  // a denormal
                break;
            case 2: {
                const int biased = static_cast<int>(rng() % 0x7ffe) + 1;
                const std::uint64_t m = (1ULL << 63) + (rng() % 3);
                v.push_back(FromBits(negative, biased, m));
                v.push_back(FromBits(negative, biased, ~0ULL - (rng() % 3)));
                break;
            }
            case 3:
                v.push_back(FromBits(negative, 16383 + static_cast<int>(rng() % 140) - 70,
                                     rng() | (1ULL << 63)));
                break;
            case 4:
                v.push_back(
                    static_cast<Extended>(static_cast<std::int64_t>(rng() >> (rng() % 64))));
                break;
            case 5: {
                // A short decimal as typed: up to 8 digits times a power of ten.
                char text[40];
                std::snprintf(text, sizeof text, "%llue%d",
                              static_cast<unsigned long long>(rng() % 100000000),
                              static_cast<int>(rng() % 80) - 40);
                Extended x = 0;
                TryTextToExtended(text, '.', x);
                v.push_back(negative ? -x : x);
                break;
            }
            case 6:
                v.push_back(static_cast<Extended>(std::ldexp(static_cast<double>(rng() >> 11),
                                                             static_cast<int>(rng() % 200) - 100)));
                break;
            default:
                v.push_back(FromBits(negative,
                                     static_cast<int>(rng() % 200) + (rng() % 2 ? 1 : 0x7ffe - 200),
                                     rng() | (1ULL << 63)));
                break;
        }
    }
    v.resize(count);
    return v;
}

// Digits of a shortest text: the significant digits and the decimal exponent of the last one.
struct Parsed {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros
    int exp = 0;         // value = digits * 10^exp
};

Parsed ParseDecimal(const std::string& text) {
    Parsed p;
    std::size_t i = 0;
    if (text[i] == '-') {
        p.negative = true;
        ++i;
    }
    int frac = 0;
    bool point = false;
    for (; i < text.size() && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        p.digits.push_back(text[i]);
        if (point) ++frac;
    }
    int e = 0;
    if (i < text.size()) e = std::stoi(text.substr(i + 1));
    p.exp = e - frac;
    const std::size_t nz = p.digits.find_first_not_of('0');
    p.digits = nz == std::string::npos ? "" : p.digits.substr(nz);
    while (!p.digits.empty() && p.digits.back() == '0') {
        p.digits.pop_back();
        ++p.exp;
    }
    return p;
}

std::string DecimalText(bool negative, const std::string& digits, int exp) {
    return std::string(negative ? "-" : "") + digits + "E" + std::to_string(exp);
}

// digits + 1 in the last place.
std::string Increment(std::string d) {
    int i = static_cast<int>(d.size()) - 1;
    while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) return "1" + d;
    ++d[static_cast<std::size_t>(i)];
    return d;
}

TEST(ShortestDecimal, ReadsBackAndNoShorterDecimalDoes) {
    for (const Extended x : SampleValues(30000, 11)) {
        const std::string text = ShortestDecimal(x, '.');
        Extended back = 0;
        ASSERT_TRUE(TryTextToExtended(text, '.', back)) << text;
        ASSERT_TRUE(SameBits(back, x)) << text;
        const Parsed p = ParseDecimal(text);
        ASSERT_LE(p.digits.size(), 21u) << text;
        if (p.digits.size() <= 1) continue;
        // The two decimals of one digit less around the text bracket x as well (see below),
        // so no decimal of fewer digits reads back to x when neither does.
        const std::string cut = p.digits.substr(0, p.digits.size() - 1);
        for (const std::string& d : {cut, Increment(cut)}) {
            const std::string shorter = DecimalText(p.negative, d, p.exp + 1);
            Extended y = 0;
            if (TryTextToExtended(shorter, '.', y)) {
                EXPECT_FALSE(SameBits(y, x)) << text << " could be " << shorter;
            }
        }
    }
}

// glibc prints the correctly rounded digits of the exact binary value.  The shortest length
// at which that rounding reads back is the shortest length of all, except right above a
// power of two, where a decimal farther away on the wide side can read back while the nearest
// one on the narrow side does not; there the length can only be shorter.  At equal length the
// digits are the same: both are the nearest decimal of that length.
TEST(ShortestDecimal, MatchesTheNearestDecimalOfTheShortestLength) {
    char buf[64];
    for (const Extended x : SampleValues(4000, 12)) {
        if (x == 0) continue;
        std::string oracle;
        for (int digits = 1; digits <= 21; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*LE", digits - 1, x);
            Extended y = 0;
            if (TryTextToExtended(buf, '.', y) && SameBits(x, y)) {
                oracle = buf;
                break;
            }
        }
        ASSERT_FALSE(oracle.empty());
        const Parsed ours = ParseDecimal(ShortestDecimal(x, '.'));
        const Parsed theirs = ParseDecimal(oracle);
        std::uint64_t m = 0;
        std::memcpy(&m, &x, 8);
        if (m == 1ULL << 63) {
            EXPECT_LE(ours.digits.size(), theirs.digits.size()) << oracle;
        } else {
            EXPECT_EQ(ours.digits, theirs.digits) << oracle;
            EXPECT_EQ(ours.exp, theirs.exp) << oracle;
        }
    }
}

void ExpectSameDigits(Extended x) {
    const ShortestDigits fast = ShortestDigitsOf(x);
    const ShortestDigits exact = shortest_decimal_detail::ShortestDigitsExact(x);
    ASSERT_EQ(fast.n, exact.n) << ShortestDecimal(x, '.');
    EXPECT_EQ(fast.exp10, exact.exp10);
    EXPECT_EQ(fast.negative, exact.negative);
    EXPECT_EQ(std::string(fast.digits, static_cast<std::size_t>(fast.n)),
              std::string(exact.digits, static_cast<std::size_t>(exact.n)));
}

TEST(ShortestDecimal, TablePathAgreesWithExactArithmetic) {
    for (const Extended x : SampleValues(2000, 13)) ExpectSameDigits(x);
    // Values whose scaled interval ends fall on integers: exact powers of ten and of five,
    // and integers with many factors of two.
    Extended p = 1;
    for (int k = 0; k <= 27; ++k, p *= 10) ExpectSameDigits(p);
    Extended five = 1;
    for (int k = 0; k <= 27; ++k, five *= 5) {
        ExpectSameDigits(five);
        ExpectSameDigits(std::ldexp(five, -60));
        ExpectSameDigits(std::ldexp(five, 80));
    }
}

}  // namespace

namespace {

// The table-driven reading of plain decimals gives exactly what the calculator's conversion
// gives wherever it answers: seeded texts of 1 to 21 digits with the point anywhere and
// exponents over the whole range, the shortest texts of random values, the integers between
// 2^64 and 10^21 (many of them halfway between two 80-bit values), and the values next to the
// smallest normal and the largest finite number.
TEST(FastDecimalToExtended, AgreesWithTheCalculatorsConversion) {
    std::mt19937_64 rng(17);
    std::vector<std::string> texts;
    for (int k = 0; k < 40000; ++k) {
        std::string t = rng() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(rng() % 21);
        const int point = static_cast<int>(rng() % (digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point) t += d == 0 ? "0." : ".";
            t += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 3 != 0)
            t.append(1, 'E').append(std::to_string(static_cast<int>(rng() % 9900) - 4950));
        texts.push_back(t);
    }
    for (const Extended x : SampleValues(20000, 18)) texts.push_back(ShortestDecimal(x, '.'));
    for (int k = 0; k < 5000; ++k) {
        const unsigned __int128 n =
            (static_cast<unsigned __int128>(1) << 64) + (rng() % 1000) * 2 + 1;
        const unsigned __int128 big = (static_cast<unsigned __int128>(rng()) << 6) + (rng() & 63);
        for (unsigned __int128 v : {n, big}) {
            std::string t;
            for (; v != 0; v /= 10) t.insert(t.begin(), static_cast<char>('0' + int(v % 10)));
            texts.push_back(t);
        }
    }
    for (const char* t :
         {"3.3621031431120935063E-4932", "3.3621031431120935061E-4932",
          "3.362103143112093506E-4932", "1.189731495357231765E4932", "1.1897314953572317651E4932",
          "1.1897314953572317655E4932", "0.5", "-0", "9223372036854775808.5",
          "9223372036854775809.5", "1e27", "1e28", "1E-28"})
        texts.push_back(t);
    int answered = 0;
    for (const std::string& t : texts) {
        Extended fast = 0, slow = 0;
        const bool slow_ok = TryTextToExtended(t, '.', slow);
        if (!FastDecimalToExtended(t, '.', fast)) continue;
        ++answered;
        ASSERT_TRUE(slow_ok) << t;
        ASSERT_TRUE(SameBits(fast, slow)) << t;
    }
    // Nearly all plain texts in the normal range are answered by the table.
    EXPECT_GT(answered, static_cast<int>(texts.size()) * 3 / 4);
    // Forms it leaves to the general conversion.
    Extended v = 0;
    for (const char* t : {" 1", "1 ", "1,5", "1e", "--1", "", ".", "1.2.3", "0x10", "inf",
                          "1234567890123456789012", "4E-4951", "1E5000"})
        EXPECT_FALSE(FastDecimalToExtended(t, '.', v)) << t;
    EXPECT_TRUE(FastDecimalToExtended("1,5", ',', v));
    EXPECT_EQ(v, 1.5L);
}

}  // namespace

// Shortest round-trip decimals of 80-bit values.
//
// |x| = m * 2^e with a 64-bit significand m.  In units of 2^(e-2) the value is 4m, the upper
// end of its rounding interval 4m + 2 and the lower end 4m - 2 (4m - 1 when m = 2^63 starts a
// binade: the gap below is half as wide).  A decimal exponent q is chosen so that
// S = x * 10^q lies in [10^21, 10^24); the interval is then at least 54 units wide, so it
// always holds a multiple of 10.  With lo and hi the smallest and largest integers in the
// scaled interval, the shortest decimal belongs to the largest t for which a multiple of 10^t
// lies in [lo, hi]: t is fixed by the first decimal digit in which lo - 1 and hi differ.
// Among those multiples the one nearest to S is taken (a tie goes to the even one).
//
// Everything hangs on floor(v * 2^E * 10^q) for the three v and whether it is exact.  The
// fast path multiplies v by the top 192 bits of 10^q from a table: for q = 0..82 those bits
// are 10^q exactly; otherwise the truncated table value P satisfies P < 10^q-part < P + 1,
// so the exact product lies in (v*P, v*P + v).  Whether v * 2^E * 10^q is an integer is
// decided arithmetically (powers of 2 and 5 in v), and a floor that differs between the two
// bounds (a fraction within 2^-110 of an integer, never seen in practice) is computed again
// with exact big integers.
#include "shortest_decimal.h"

#include "decimal_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Decimal exponents the conversion can need: q = 21 - k or 22 - k for 10^k about |x|, with an
// estimate of k that may be one off either way.
constexpr int kMinQ = -4915;
constexpr int kMaxQ = 4978;

// ---- Exact big integers (little-endian 32-bit limbs), for the table and the fallback ----

class BigNum {
  public:
    BigNum() = default;
    explicit BigNum(u128 v) {
        while (v != 0) {
            limbs_.push_back(static_cast<u32>(v));
            v >>= 32;
        }
    }

    bool IsZero() const { return limbs_.empty(); }
    int BitLength() const {
        if (limbs_.empty()) return 0;
        return static_cast<int>(limbs_.size() - 1) * 32 + std::bit_width(limbs_.back());
    }

    void MulSmall(u32 f) {
        u64 carry = 0;
        for (u32& l : limbs_) {
            const u64 t = static_cast<u64>(l) * f + carry;
            l = static_cast<u32>(t);
            carry = t >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<u32>(carry));
    }
    void MulPow5(int p) {
        // 5^13 is the largest power of 5 below 2^32.
        for (; p >= 13; p -= 13) MulSmall(1220703125u);
        u32 f = 1;
        for (; p > 0; --p) f *= 5;
        if (f != 1) MulSmall(f);
    }
    // Divides by a small divisor, dropping the remainder.
    void DivSmall(u32 d) {
        u64 rem = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const u64 cur = (rem << 32) | limbs_[i];
            limbs_[i] = static_cast<u32>(cur / d);
            rem = cur % d;
        }
        Trim();
    }
    void ShiftLeft(int bits) {
        if (limbs_.empty() || bits == 0) return;
        const std::size_t words = static_cast<std::size_t>(bits / 32);
        const int b = bits % 32;
        limbs_.insert(limbs_.begin(), words, 0u);
        if (b != 0) {
            u32 carry = 0;
            for (std::size_t i = words; i < limbs_.size(); ++i) {
                const u32 l = limbs_[i];
                limbs_[i] = (l << b) | carry;
                carry = l >> (32 - b);
            }
            if (carry != 0) limbs_.push_back(carry);
        }
    }
    void ShiftRightOne() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const u32 hi = i + 1 < limbs_.size() ? limbs_[i + 1] : 0u;
            limbs_[i] = (limbs_[i] >> 1) | (hi << 31);
        }
        Trim();
    }
    // Bits [from, from + 64) as an integer (bits past the top read as 0).
    u64 Bits64(int from) const {
        u64 r = 0;
        for (int k = 0; k < 64; k += 32) {
            const int bit = from + k;
            const std::size_t w = static_cast<std::size_t>(bit / 32);
            const int b = bit % 32;
            u64 part = 0;
            if (w < limbs_.size()) part = limbs_[w] >> b;
            if (b != 0 && w + 1 < limbs_.size())
                part |= static_cast<u64>(limbs_[w + 1]) << (32 - b);
            r |= (part & 0xffffffffULL) << k;
        }
        return r;
    }
    static int Compare(const BigNum& a, const BigNum& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    // *this -= b, for b <= *this.
    void Subtract(const BigNum& b) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t t = static_cast<std::int64_t>(limbs_[i]) - borrow -
                             (i < b.limbs_.size() ? static_cast<std::int64_t>(b.limbs_[i]) : 0);
            borrow = t < 0 ? 1 : 0;
            if (t < 0) t += std::int64_t{1} << 32;
            limbs_[i] = static_cast<u32>(t);
        }
        Trim();
    }

  private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<u32> limbs_;
};

// The top 192 bits of a big integer with bit length >= 1, as three 64-bit words (most
// significant last), normalised so that the top bit is set; sets `shift` to the number of
// bits dropped (negative when the value was shifted up) and `exact` when none of the dropped
// bits was set.
void Top192(const BigNum& b, u64 w[3], int& shift, bool& exact) {
    const int len = b.BitLength();
    shift = len - 192;
    if (shift >= 0) {
        for (int k = 0; k < 3; ++k) w[k] = b.Bits64(shift + 64 * k);
        exact = true;
        for (int bit = 0; bit < shift && exact; bit += 64) {
            u64 low = b.Bits64(bit);
            if (shift - bit < 64) low &= (u64{1} << (shift - bit)) - 1;
            exact = low == 0;
        }
    } else {
        BigNum c = b;
        c.ShiftLeft(-shift);
        for (int k = 0; k < 3; ++k) w[k] = c.Bits64(64 * k);
        exact = true;
    }
}

// ---- The table of powers of ten ----

// 10^q ~ (w[2] w[1] w[0]) * 2^exp2 with the top bit of w[2] set; the 192-bit value is the
// exact power's top bits truncated, and `exact` when nothing was cut off.
struct Pow10Approx {
    u64 w[3];
    int exp2;
    bool exact;
};

class Pow10Table {
  public:
    Pow10Table() : entries_(static_cast<std::size_t>(kMaxQ - kMinQ + 1)) {
        // 10^q = 5^q * 2^q for q >= 0.
        BigNum five(1);
        for (int q = 0; q <= kMaxQ; ++q) {
            Pow10Approx& e = At(q);
            int shift = 0;
            Top192(five, e.w, shift, e.exact);
            e.exp2 = shift + q;
            five.MulSmall(5);
        }
        // 10^-p = 2^-p / 5^p, from R = floor(2^K / 5^p); the top bits of floor(R / 5) are
        // those of 2^K / 5^(p+1) as floor(floor(a) / 5) = floor(a / 5).
        constexpr int K = 12032;
        BigNum r(1);
        r.ShiftLeft(K);
        for (int p = 1; - p >= kMinQ; ++p) {
            r.DivSmall(5);
            Pow10Approx& e = At(-p);
            int shift = 0;
            bool exact = false;
            Top192(r, e.w, shift, exact);
            e.exact = false;  // 5^p never divides a power of two
            e.exp2 = shift - K - p;
        }
    }
    const Pow10Approx& At(int q) const { return entries_[static_cast<std::size_t>(q - kMinQ)]; }

  private:
    Pow10Approx& At(int q) { return entries_[static_cast<std::size_t>(q - kMinQ)]; }
    std::vector<Pow10Approx> entries_;
};

const Pow10Table& Table() {
    static const Pow10Table table;
    return table;
}

// ---- floor(v * 2^E * 10^q) ----

struct Floor {
    u128 value = 0;
    bool exact = false;
};

// Whether v * 2^E * 10^q is an integer (v > 0).
bool IsIntegerScaled(u128 v, int E, int q) {
    int twos = std::countr_zero(static_cast<u64>(v));
    if (static_cast<u64>(v) == 0) twos = 64 + std::countr_zero(static_cast<u64>(v >> 64));
    if (q < 0) {
        // v < 2^66 < 5^29: only a small power of five can divide it.
        if (-q > 28) return false;
        u128 p5 = 1;
        for (int i = 0; i < -q; ++i) p5 *= 5;
        if (v % p5 != 0) return false;
    }
    return E + q >= 0 || twos >= -(E + q);
}

Floor ExactFloor(u128 v, int E, int q) {
    BigNum num(v), den(1);
    if (q >= 0) {
        num.MulPow5(q);
    } else {
        den.MulPow5(-q);
    }
    const int s = E + q;
    if (s >= 0) {
        num.ShiftLeft(s);
    } else {
        den.ShiftLeft(-s);
    }
    // The quotient is below 2^90: binary long division from that bit down.
    constexpr int kTopBit = 90;
    den.ShiftLeft(kTopBit);
    u128 quotient = 0;
    for (int bit = kTopBit; bit >= 0; --bit) {
        if (BigNum::Compare(num, den) >= 0) {
            num.Subtract(den);
            quotient |= static_cast<u128>(1) << bit;
        }
        den.ShiftRightOne();
    }
    return Floor{quotient, num.IsZero()};
}

// prod (6 words) >> sh as a 128-bit integer, for 64 <= sh < 256 and a quotient below 2^128.
u128 Extract(const u64 prod[6], int sh) {
    const int li = sh / 64, b = sh % 64;
    if (b == 0) return (static_cast<u128>(prod[li + 1]) << 64) | prod[li];
    const u64 lo = (prod[li] >> b) | (prod[li + 1] << (64 - b));
    const u64 hi = (prod[li + 1] >> b) | (prod[li + 2] << (64 - b));
    return (static_cast<u128>(hi) << 64) | lo;
}

bool LowBitsZero(const u64 prod[6], int sh) {
    const int li = sh / 64, b = sh % 64;
    for (int i = 0; i < li; ++i)
        if (prod[i] != 0) return false;
    return b == 0 || (prod[li] & ((u64{1} << b) - 1)) == 0;
}

// prod += a (six words).
void Add(u64 prod[6], const u64 a[6]) {
    u64 carry = 0;
    for (int i = 0; i < 6; ++i) {
        const u128 t = static_cast<u128>(prod[i]) + a[i] + carry;
        prod[i] = static_cast<u64>(t);
        carry = static_cast<u64>(t >> 64);
    }
}

// prod -= a (six words), for a <= prod.
void Subtract(u64 prod[6], const u64 a[6]) {
    u64 borrow = 0;
    for (int i = 0; i < 6; ++i) {
        const u64 x = prod[i], y = a[i];
        prod[i] = x - y - borrow;
        borrow = (x < y || (x == y && borrow != 0)) ? 1 : 0;
    }
}

// floor(v * 2^E * 10^q) from prod = v * P, P the table's 192 bits of 10^q; false when the
// table cannot decide it.
bool FloorOfProduct(const u64 product[6], u128 v, int E, int q, const Pow10Approx& p, int sh,
                    Floor& out) {
    const u128 f1 = Extract(product, sh);
    if (f1 >> 100 != 0) return false;
    if (p.exact) {
        out = Floor{f1, LowBitsZero(product, sh)};
        return true;
    }
    // The exact product lies strictly between v * P and v * P + v.
    u64 upper[6], add[6] = {static_cast<u64>(v), static_cast<u64>(v >> 64), 0, 0, 0, 0};
    std::memcpy(upper, product, sizeof upper);
    Add(upper, add);
    const u128 f2 = Extract(upper, sh);
    if (IsIntegerScaled(v, E, q)) {
        out = Floor{f2, true};
        return true;
    }
    if (f1 != f2) return false;
    out = Floor{f1, false};
    return true;
}

// The fast path for the three points vx - dl, vx and vx + 2 of the rounding interval: one
// product v * P, the others by adding or subtracting multiples of P.  False when the table
// cannot decide one of the floors.
bool FastFloors(u128 vx, int dl, int E, int q, Floor out[3]) {
    if (q < kMinQ || q > kMaxQ) return false;
    const Pow10Approx& p = Table().At(q);
    const int sh = -(E + p.exp2);
    if (sh < 64 || sh >= 256) return false;
    const u64 v0 = static_cast<u64>(vx), v1 = static_cast<u64>(vx >> 64);
    u64 px[6] = {};
    u128 c = 0;
    for (int i = 0; i < 3; ++i) {
        c += static_cast<u128>(v0) * p.w[i];
        px[i] = static_cast<u64>(c);
        c >>= 64;
    }
    px[3] = static_cast<u64>(c);
    if (v1 != 0) {
        c = 0;
        for (int i = 0; i < 3; ++i) {
            c += static_cast<u128>(v1) * p.w[i] + px[i + 1];
            px[i + 1] = static_cast<u64>(c);
            c >>= 64;
        }
        px[4] = static_cast<u64>(c);
    }
    const u64 p1[6] = {p.w[0], p.w[1], p.w[2], 0, 0, 0};
    const u64 p2[6] = {p.w[0] << 1,
                       (p.w[1] << 1) | (p.w[0] >> 63),
                       (p.w[2] << 1) | (p.w[1] >> 63),
                       p.w[2] >> 63,
                       0,
                       0};
    u64 pl[6], pu[6];
    std::memcpy(pl, px, sizeof pl);
    std::memcpy(pu, px, sizeof pu);
    Subtract(pl, dl == 1 ? p1 : p2);
    Add(pu, p2);
    return FloorOfProduct(pl, vx - static_cast<u128>(dl), E, q, p, sh, out[0]) &&
           FloorOfProduct(px, vx, E, q, p, sh, out[1]) &&
           FloorOfProduct(pu, vx + 2, E, q, p, sh, out[2]);
}

template <bool kExactOnly>
void ScaledFloors(u128 vx, int dl, int E, int q, Floor out[3]) {
    if constexpr (!kExactOnly) {
        if (FastFloors(vx, dl, E, q, out)) return;
    }
    out[0] = ExactFloor(vx - static_cast<u128>(dl), E, q);
    out[1] = ExactFloor(vx, E, q);
    out[2] = ExactFloor(vx + 2, E, q);
}

// ---- Digits ----

constexpr int kWidth = 25;  // digits of the scaled integers (all below 10^25)
constexpr u64 kTen19 = 10000000000000000000ULL;

const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes v as exactly `count` digits (leading zeros) ending before `end`.
void PutFixed(char* end, u64 v, int count) {
    while (count >= 2) {
        const u64 r = v % 100;
        v /= 100;
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * r, 2);
        count -= 2;
    }
    if (count == 1) *--end = static_cast<char>('0' + v % 10);
}

// A value below 10^25 as a * 10^19 + b.
struct Split19 {
    u64 a = 0, b = 0;
};

void PutDigits(const Split19& s, char out[kWidth]) {
    PutFixed(out + kWidth, s.b, 19);
    PutFixed(out + kWidth - 19, s.a, kWidth - 19);
}

Split19 SplitAt19(u128 n) {
    Split19 s;
    s.a = static_cast<u64>(n / kTen19);
    s.b = static_cast<u64>(n - static_cast<u128>(s.a) * kTen19);
    return s;
}

struct Decoded {
    bool negative = false;
    bool zero = false;
    bool finite = true;
    u64 m = 0;
    int e = 0;       // |x| = m * 2^e
    int biased = 0;  // the stored exponent
};

Decoded Decode(Extended x) {
    Decoded d;
    std::uint16_t se = 0;
    std::memcpy(&d.m, &x, sizeof d.m);
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + sizeof d.m, sizeof se);
    d.negative = (se & 0x8000) != 0;
    d.biased = se & 0x7fff;
    if (d.biased == 0x7fff || (d.biased != 0 && (d.m >> 63) == 0)) {
        d.finite = false;  // an infinity, a NaN, or an encoding arithmetic never makes
        return d;
    }
    d.zero = d.m == 0;
    d.e = d.biased == 0 ? 1 - 16383 - 63 : d.biased - 16383 - 63;
    return d;
}

template <bool kExactOnly>
ShortestDigits Shortest(Extended x) {
    ShortestDigits out;
    const Decoded d = Decode(x);
    out.negative = d.negative;
    if (!d.finite || d.zero) return out;

    const bool asymmetric = d.m == (u64{1} << 63) && d.biased > 1;
    const u128 vx = static_cast<u128>(d.m) << 2;
    const int dl = asymmetric ? 1 : 2;
    const int E = d.e - 2;
    const bool inclusive = (d.m & 1) == 0;  // a tie reads back to the even significand

    // 2^(b-1) <= |x| < 2^b; k estimates floor(log10 |x|) as (b-1) * log10(2) through a factor
    // a little below log10(2) * 2^32: one too small at most, or (for negative b, by the error
    // of the factor) one too large, which the test of S below corrects.
    const int b = std::bit_width(d.m) + d.e;
    const int k = static_cast<int>((static_cast<std::int64_t>(b - 1) * 1292913986LL) >> 32);
    int q = 21 - k;
    const u128 kTen21 = static_cast<u128>(kTen19) * 100;
    Floor f[3];  // lower end, x, upper end
    ScaledFloors<kExactOnly>(vx, dl, E, q, f);
    if (f[1].value < kTen21) {
        ++q;
        ScaledFloors<kExactOnly>(vx, dl, E, q, f);
    }
    const Floor& fx = f[1];
    const u128 lo = f[0].exact && inclusive ? f[0].value : f[0].value + 1;
    const u128 hi = f[2].exact && !inclusive ? f[2].value - 1 : f[2].value;

    // The digits of S; lo - 1 = S - down and hi = S + up.
    char X[kWidth];
    PutDigits(SplitAt19(fx.value), X);
    const u128 up = hi - fx.value, down = fx.value - (lo - 1);
    // lo - 1 and hi have the same digits above the lowest j exactly when r + up < 10^j and
    // r >= down, with r = S mod 10^j.  t is the largest j at which they still differ: the
    // multiples of 10^t in [lo, hi] are the shortest decimals.  t >= 1, as the interval is
    // wider than 10.
    u128 r = 0, p = 1, r_t = 0, p_t = 1;
    int j = 0;
    for (;;) {
        r_t = r;
        p_t = p;
        r += static_cast<u128>(X[kWidth - 1 - j] - '0') * p;
        p *= 10;
        ++j;
        if (r + up < p && r >= down) break;
    }
    const int t = j - 1;
    const int i = kWidth - 1 - t;  // the last digit kept

    // Round S to a multiple of 10^t (r_t = S mod 10^t against half of 10^t), then keep the
    // multiple inside [lo, hi]: the next one up when S's own prefix is lo - 1's, the one
    // below when rounding up would pass hi.
    const u128 half = p_t / 2;
    bool round_up = r_t > half || (r_t == half && (!fx.exact || ((X[i] - '0') & 1) != 0));
    if (round_up && r_t + up < p_t) {
        round_up = false;
    } else if (!round_up && r_t >= down) {
        round_up = true;
    }
    char c[kWidth];
    std::memcpy(c, X, static_cast<std::size_t>(i + 1));
    if (round_up) {
        // The multiple is at most hi's prefix, so the carry stays within the digits.
        int d = i;
        while (c[d] == '9') c[d--] = '0';
        ++c[d];
    }
    int first = 0;
    while (c[first] == '0') ++first;
    const int len = i + 1 - first;
    out.exp10 = len + t - q;
    int n = len;
    while (n > 0 && c[first + n - 1] == '0') --n;
    out.n = n;
    std::memcpy(out.digits, c + first, static_cast<std::size_t>(n));
    return out;
}

char* PutExponent(char* out, int e) {
    *out++ = 'E';
    if (e < 0) *out++ = '-';
    unsigned u = static_cast<unsigned>(e < 0 ? -e : e);
    char tmp[12];
    int k = 0;
    do {
        tmp[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (k > 0) *out++ = tmp[--k];
    return out;
}

// ---- Reading a short decimal ----

// value = M * 10^e10 with M below 10^21, rounded to 64 bits by the table: the bits below the
// significand decide the rounding unless the truncation of the table (less than M units of
// the product's last place) could carry them across the half.
bool RoundScaled(u128 M, int e10, bool negative, Extended& value) {
    if (e10 < kMinQ || e10 > kMaxQ) return false;
    const Pow10Approx& p = Table().At(e10);
    const u64 m0 = static_cast<u64>(M), m1 = static_cast<u64>(M >> 64);
    u64 prod[6] = {};
    u128 c = 0;
    for (int i = 0; i < 3; ++i) {
        c += static_cast<u128>(m0) * p.w[i];
        prod[i] = static_cast<u64>(c);
        c >>= 64;
    }
    prod[3] = static_cast<u64>(c);
    if (m1 != 0) {
        c = 0;
        for (int i = 0; i < 3; ++i) {
            c += static_cast<u128>(m1) * p.w[i] + prod[i + 1];
            prod[i + 1] = static_cast<u64>(c);
            c >>= 64;
        }
        prod[4] = static_cast<u64>(c);
    }
    int top = 4;
    while (prod[top] == 0) --top;
    const int len = top * 64 + std::bit_width(prod[top]);
    const int s = len - 64;  // bits below the significand, at least 128
    u64 m = static_cast<u64>(Extract(prod, s));
    // The bits below the significand against the half: the top one and whether the rest,
    // with the table's error of less than M added, stays below the next bit.
    const int hb = s - 1;
    const bool half_bit = ((prod[hb / 64] >> (hb % 64)) & 1) != 0;
    bool rest_zero = LowBitsZero(prod, hb);
    // rest + error < 2^hb unless the rest's bits from bit 70 up to hb are all ones.
    bool rest_may_carry = false;
    if (!p.exact) {
        rest_may_carry = true;
        for (int bit = 70; bit < hb && rest_may_carry; ++bit)
            rest_may_carry = ((prod[bit / 64] >> (bit % 64)) & 1) != 0;
    }
    bool up;
    if (p.exact) {
        up = half_bit && (!rest_zero || (m & 1) != 0);  // a tie goes to the even significand
    } else {
        // The exact remainder lies in (rest, rest + M): above the half when the half bit is
        // set; below it when the half bit is clear and the rest cannot carry into it.
        if (!half_bit && rest_may_carry) return false;
        up = half_bit;
        rest_zero = false;
    }
    int exp2 = s + p.exp2;  // value = m * 2^exp2
    // A denormal rounds at a coarser place: left to the general conversion.
    if (exp2 + 63 + 16383 <= 0) return false;
    if (up && ++m == 0) {
        m = u64{1} << 63;
        ++exp2;
    }
    const int biased = exp2 + 63 + 16383;
    if (biased >= 0x7fff) return false;  // beyond the range
    const std::uint16_t se = static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
    value = 0;
    std::memcpy(&value, &m, sizeof m);
    std::memcpy(reinterpret_cast<char*>(&value) + sizeof m, &se, sizeof se);
    return true;
}

}  // namespace

ShortestDigits ShortestDigitsOf(Extended x) {
    return Shortest<false>(x);
}

namespace shortest_decimal_detail {
ShortestDigits ShortestDigitsExact(Extended x) {
    return Shortest<true>(x);
}
}  // namespace shortest_decimal_detail

std::size_t ShortestDecimalTo(char* buf, Extended x, char sep) {
    const Decoded dec = Decode(x);
    if (!dec.finite) {
        const char* text = std::isnan(x) ? "NAN" : (std::signbit(x) ? "-INF" : "INF");
        const std::size_t len = std::strlen(text);
        std::memcpy(buf, text, len);
        return len;
    }
    const ShortestDigits d = ShortestDigitsOf(x);
    char* out = buf;
    if (d.negative) *out++ = '-';
    if (d.n == 0) {
        *out++ = '0';
        return static_cast<std::size_t>(out - buf);
    }
    const int e = d.exp10;
    if (e >= -3 && e <= 16) {
        out = decimal_text::PutPositional(out, d.digits, d.n, e, sep);
    } else {
        out = decimal_text::PutMantissa(out, d.digits, d.n, sep);
        out = PutExponent(out, e - 1);
    }
    return static_cast<std::size_t>(out - buf);
}

std::string ShortestDecimal(Extended x, char sep) {
    char buf[kMaxShortestText];
    return std::string(buf, ShortestDecimalTo(buf, x, sep));
}

bool FastDecimalToExtended(std::string_view text, char sep, Extended& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    u128 M = 0;
    int significant = 0, shift = 0, digits = 0;
    bool seen_sep = false;
    for (; p < end; ++p) {
        const char ch = *p;
        if (ch >= '0' && ch <= '9') {
            ++digits;
            if (M == 0 && ch == '0') {
                if (seen_sep) --shift;
                continue;
            }
            if (++significant > 21) return false;
            M = M * 10 + static_cast<u128>(ch - '0');
            if (seen_sep) --shift;
        } else if (ch == sep && !seen_sep) {
            seen_sep = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    int exponent = 0;
    if (!decimal_text::ReadExponent(p, end, 100000, exponent) || p != end) return false;
    if (M == 0) {
        value = negative ? -Extended(0) : Extended(0);
        return true;
    }
    return RoundScaled(M, shift + exponent, negative, value);
}

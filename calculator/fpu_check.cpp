#include "fpu_check.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// The operands are read through volatile so the compiler folds nothing: the hardware as it
// is set up now must do every operation.
template <typename T>
bool RoundsToNearestEven() {
    constexpr int p = std::numeric_limits<T>::digits;
    volatile T one = 1;
    volatile T half_ulp = std::ldexp(T(1), -p);
    volatile T quarter_ulp_more = half_ulp + half_ulp / 2;  // 1.5 * 2^-p
    // A tie goes to the even neighbour 1, more than half an ulp goes up, on both signs.
    const T tie_up = one + half_ulp;
    const T tie_down = -one - half_ulp;
    const T above = one + quarter_ulp_more;
    const T below = -one - quarter_ulp_more;
    const T ulp = 2 * half_ulp;
    return tie_up == 1 && tie_down == -1 && above == 1 + ulp && below == -1 - ulp;
}

template <typename T>
bool HasSignificand() {
    constexpr int p = std::numeric_limits<T>::digits;
    volatile T one = 1;
    volatile T ulp = std::ldexp(T(1), 1 - p);
    const T sum = one + ulp;
    return sum != 1;
}

template <typename T>
bool KeepsSubnormals() {
    volatile T tiny = std::numeric_limits<T>::denorm_min();
    volatile T smallest_normal = std::numeric_limits<T>::min();
    const T product = tiny * T(1);              // an input flushed to zero gives 0
    const T quotient = smallest_normal / T(4);  // a result flushed to zero gives 0
    return product != 0 && quotient != 0;
}

}  // namespace

std::string FloatingPointSetupFault() {
    static_assert(std::numeric_limits<long double>::digits == 64,
                  "extended reals must have a 64-bit significand");
    // The precision first: a shortened significand also spoils the rounding tests.
    if (!HasSignificand<long double>())
        return "The floating-point unit does not compute extended reals with a 64-bit "
               "significand.";
    if (std::fegetround() != FE_TONEAREST || !RoundsToNearestEven<long double>() ||
        !RoundsToNearestEven<double>())
        return "The floating-point unit does not round to nearest.";
    if (!HasSignificand<double>() || !KeepsSubnormals<double>() || !KeepsSubnormals<long double>())
        return "The floating-point unit does not compute doubles as IEEE 754 requires "
               "(subnormal numbers are flushed to zero).";
    return {};
}

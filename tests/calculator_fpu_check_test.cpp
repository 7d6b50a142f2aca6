// The start-up check of the floating-point unit: it passes as the process starts, and names
// each way a library could spoil the arithmetic: another rounding mode, the x87 unit cut to
// a 53-bit significand, subnormal numbers flushed to zero.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cstdint>

#include "fpu_check.h"

namespace {

std::uint16_t X87Control() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void SetX87Control(std::uint16_t cw) {
    asm volatile("fldcw %0" : : "m"(cw));
}

TEST(FpuCheck, PassesAsTheProcessStarts) {
    EXPECT_EQ(FloatingPointSetupFault(), "");
}

TEST(FpuCheck, OtherRoundingModes) {
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        const std::string fault = FloatingPointSetupFault();
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(fault, "The floating-point unit does not round to nearest.") << mode;
    }
}

TEST(FpuCheck, X87PrecisionControl) {
    const std::uint16_t saved = X87Control();
    for (std::uint16_t pc : {0x000, 0x200}) {  // 24 and 53 bits
        SetX87Control(static_cast<std::uint16_t>((saved & ~0x300) | pc));
        const std::string fault = FloatingPointSetupFault();
        SetX87Control(saved);
        EXPECT_EQ(fault,
                  "The floating-point unit does not compute extended reals with a 64-bit "
                  "significand.")
            << pc;
    }
    // Only the rounding bits of the x87 unit: the SSE unit still rounds to nearest.
    SetX87Control(static_cast<std::uint16_t>((saved & ~0xC00) | 0x800));
    const std::string fault = FloatingPointSetupFault();
    SetX87Control(saved);
    EXPECT_EQ(fault, "The floating-point unit does not round to nearest.");
}

TEST(FpuCheck, SubnormalsFlushedToZero) {
    const unsigned saved = _mm_getcsr();
    for (unsigned bits : {0x8000u, 0x0040u}) {  // flush to zero, denormals are zero
        _mm_setcsr(saved | bits);
        const std::string fault = FloatingPointSetupFault();
        _mm_setcsr(saved);
        EXPECT_NE(fault.find("subnormal numbers are flushed to zero"), std::string::npos) << bits;
    }
}

}  // namespace

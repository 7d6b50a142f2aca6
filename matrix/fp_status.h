// The floating-point faults that end a command: overflow, invalid operation and division by
// zero.  Underflow and inexact results pass silently.  The status flags belong to the
// thread that raised them.
#pragma once

#include <cfenv>

inline constexpr int kFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// True when a fault flag is raised on this thread.  Iterative routines test it to stop
// early, so they end on any input; the caller reports the fault.
inline bool FloatingPointFaultRaised() noexcept {
    return std::fetestexcept(kFaultFlags) != 0;
}

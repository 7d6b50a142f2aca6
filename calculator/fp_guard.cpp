/*
 * Turns the thread's raised floating-point fault flags into one CalcError, clearing every flag
 * before throwing, so later checks start clean.
 */
#include "fp_guard.h"

void FloatingPointScope::Check() const {
    const int raised = std::fetestexcept(kFaultFlags);
    if (raised == 0) return;
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised & FE_DIVBYZERO) throw CalcError("Floating point division by zero");
    if (raised & FE_OVERFLOW) throw CalcError("Floating point overflow");
    throw CalcError("Invalid floating point operation");
}

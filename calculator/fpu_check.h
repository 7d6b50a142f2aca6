// The start-up check of the floating-point unit.  Every result is fixed bit for bit on the
// assumption that arithmetic rounds to nearest, that extended reals carry a 64-bit
// significand and doubles a 53-bit one, and that tiny numbers are kept (not flushed to 0).
// A library that changes the rounding mode, the x87 precision control or the SSE
// flush-to-zero bits breaks that silently; the programs refuse to start instead.
#pragma once

#include <string>

// Empty when the unit is set up as the calculator needs; else one sentence saying what is
// wrong, for the programs to print before they stop.
std::string FloatingPointSetupFault();

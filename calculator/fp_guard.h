// Floating-point faults of a command.  The flags are per thread, so each command watches
// its own: a FloatingPointScope clears them when the command starts and Check() is called
// at each point where a fault must end the command; the first fault found is thrown as a
// CalcError with the system's message.  No traps, no signal handlers.
#pragma once

#include <cfenv>

#include "calc_error.h"
#include "fp_status.h"

class FloatingPointScope {
  public:
    FloatingPointScope() { std::feclearexcept(FE_ALL_EXCEPT); }
    // Nothing raised inside the scope is left for the thread's next piece of work.
    ~FloatingPointScope() { std::feclearexcept(FE_ALL_EXCEPT); }
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

    // Throws "Floating point division by zero", "Floating point overflow" or "Invalid
    // floating point operation" when the matching flag is raised (tested in that order, so
    // the fault that started a chain wins over the invalid operations it led to).
    void Check() const;
};

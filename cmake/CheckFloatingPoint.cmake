# quillmark_check_floating_point(<options>...)
#
# Fails the configuration unless a program compiled with the build's own flags
# (CMAKE_CXX_FLAGS and those of the build type) plus <options>, as every target that links
# the library is, keeps IEEE arithmetic as the library needs it: the compiler accepts the
# options, no product and sum are fused into a multiply-add (checked at run time, so
# -march=native or -ffp-contract=fast added by a user is caught), no fast-math, and
# long double is the 80-bit extended real.
include(CheckCXXSourceRuns)

function(quillmark_check_floating_point)
  list(JOIN ARGN " " options)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  string(MD5 key "${CMAKE_CXX_COMPILER};${flags};${options}")
  string(SUBSTRING ${key} 0 12 key)
  set(CMAKE_REQUIRED_FLAGS "${options}")
  set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs([[
#include <limits>
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "value-changing floating-point optimisations are on"
#endif
static_assert(std::numeric_limits<long double>::digits == 64, "no 80-bit extended reals");
__attribute__((noinline)) double MulAdd(double a, double b, double c) { return a * b + c; }
int main() {
  // (1 + 2^-27)^2 - (1 + 2^-26) is 0 with a rounded product; fused, it keeps 2^-54.
  const double a = 1 + 0x1p-27;
  if (MulAdd(a, a, -(1 + 0x1p-26)) != 0) return 1;
  return 0;
}
]] QUILLMARK_FP_FLAGS_${key})
  if(NOT QUILLMARK_FP_FLAGS_${key})
    message(FATAL_ERROR
      "The floating-point options '${options}' are not in effect with the compiler flags "
      "'${flags}': they are refused, a product and a sum are fused into a multiply-add, or "
      "fast-math is on.  Results would not be reproducible; remove the flag that changes "
      "floating-point semantics.")
  endif()
  message(STATUS "Floating-point options in effect: ${options}")
endfunction()

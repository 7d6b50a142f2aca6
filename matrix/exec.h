// How a library routine runs: the stop request it honours and the pool over which it may
// split independent work.
//
// Stopping is cooperative.  A routine whose work grows with the size of its operands tests
// `stopRequested()` once per step of its outer loop (a pivot step, a sweep, a product) and,
// when it is set, returns early with its outputs in an unspecified state; the caller, which
// owns the stop source, knows that it asked and discards them.  Parallel work never splits a
// sum: every stored value has the same order of operations at any thread count.
#pragma once

#include <stop_token>

class ThreadPool;

struct Exec {
    std::stop_token stop{};
    ThreadPool* pool = nullptr;  // none: everything runs on the calling thread

    bool stopRequested() const noexcept { return stop.stop_requested(); }
};

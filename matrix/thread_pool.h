// The worker threads of the process: one pool, shared by the automatic run (whole commands)
// and the parallel kernels (blocks of rows or columns inside one command).
//
// A caller that splits work with ParallelFor takes part in it: blocks are claimed one at a
// time from a shared counter by the caller and by any idle worker, so a ParallelFor issued
// from inside a pool task never waits for a worker that is busy with that very task.
//
// A parallel kernel opens many short regions in a row (one or two per elimination or
// reflection step), so waking a sleeping thread for each would cost more than the region.  A
// worker that runs out of tasks, and a caller waiting for the last blocks of its region,
// therefore spin for a short, bounded time (kSpin) before they sleep: a region that follows
// within that time is taken up at once, and an idle pool sleeps after kSpin, not using a core.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class ThreadPool {
  public:
    // `threads` workers (at least 1).  Each worker calls `onStart`, when given, before it
    // takes its first task (a program can lower the workers' scheduling priority there, so
    // that a thread serving a user interface always gets the processor first).
    explicit ThreadPool(unsigned threads, std::function<void()> onStart = {});
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned size() const noexcept { return static_cast<unsigned>(workers_.size()); }

    // How long an idle worker, or a caller waiting for its region, spins before it sleeps.
    static constexpr std::chrono::microseconds kSpin{300};

    // The number of hardware threads, at least 1: the default size.
    static unsigned DefaultThreads() noexcept;

    // Runs `task` on a worker.  The future carries its exception, if any.
    std::future<void> Submit(std::function<void()> task);

    // Calls body(begin, end) for consecutive blocks that together cover [0, n) exactly once,
    // each block at most `block` long (the last may be shorter).  Returns when every block
    // has run; the first exception thrown by a block is rethrown here.
    void ParallelFor(std::int64_t n, std::int64_t block,
                     const std::function<void(std::int64_t, std::int64_t)>& body);

  private:
    void WorkerLoop(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::function<void()>> queue_;
    // queue_.size(), readable without the lock by a spinning worker.
    std::atomic<std::size_t> queued_{0};
    std::vector<std::jthread> workers_;
};

// Splits [0, n) in blocks of `block` over `pool` when there is one and n is larger than a
// block; otherwise runs body(0, n) on the calling thread.
void ForBlocks(ThreadPool* pool, std::int64_t n, std::int64_t block,
               const std::function<void(std::int64_t, std::int64_t)>& body);

#include "thread_pool.h"

#include <system_error>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <exception>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Tells the core that this thread is waiting in a loop (lets the other hyper-thread run).
inline void CpuRelax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins until ready() or for at most `limit`; returns ready()'s last value.
template <typename Ready>
bool SpinUntil(Ready ready, std::chrono::microseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (unsigned i = 1;; ++i) {
        if (ready()) return true;
        CpuRelax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return ready();
    }
}

}  // namespace

ThreadPool::ThreadPool(unsigned threads, std::function<void()> onStart) {
    const unsigned count = std::max(1u, threads);
    workers_.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        try {
            workers_.emplace_back([this, onStart](std::stop_token stop) {
                if (onStart) onStart();
                WorkerLoop(stop);
            });
        } catch (const std::system_error&) {
            // The system has no room for another thread.  Fewer workers give the same
            // results, only later, so the pool goes on with those it has; with none it
            // cannot work at all.
            if (workers_.empty()) throw;
            break;
        }
    }
}

ThreadPool::~ThreadPool() {
    for (auto& w : workers_) w.request_stop();
    wake_.notify_all();
    workers_.clear();  // joins
}

unsigned ThreadPool::DefaultThreads() noexcept {
    return std::max(1u, std::thread::hardware_concurrency());
}

void ThreadPool::WorkerLoop(std::stop_token stop) {
    for (;;) {
        // Work that follows soon is taken without the cost of sleeping and waking.
        SpinUntil(
            [&] { return queued_.load(std::memory_order_relaxed) > 0 || stop.stop_requested(); },
            kSpin);
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            task = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_relaxed);
        }
        task();
    }
}

std::future<void> ThreadPool::Submit(std::function<void()> task) {
    auto packaged = std::make_shared<std::packaged_task<void()>>(std::move(task));
    std::future<void> done = packaged->get_future();
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back([packaged] { (*packaged)(); });
        queued_.store(queue_.size(), std::memory_order_relaxed);
    }
    wake_.notify_one();
    return done;
}

namespace {

// The blocks of one ParallelFor, claimed one at a time by whoever runs.
struct BlockSet {
    std::int64_t n, block, count;
    const std::function<void(std::int64_t, std::int64_t)>* body;
    std::atomic<std::int64_t> next{0};
    std::atomic<std::int64_t> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;
    // Floating-point status flags raised by the blocks.  The flags belong to the thread that
    // raised them, so the caller collects them to see a fault in any block as its own.
    std::atomic<int> raised{0};

    // Runs blocks until none is left to claim.
    void Drain() {
        for (;;) {
            const std::int64_t k = next.fetch_add(1);
            if (k >= count) break;
            const std::int64_t begin = k * block;
            std::fexcept_t saved;
            std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
            std::feclearexcept(FE_ALL_EXCEPT);
            try {
                (*body)(begin, std::min(n, begin + block));
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
            raised.fetch_or(std::fetestexcept(FE_ALL_EXCEPT));
            std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

}  // namespace

void ThreadPool::ParallelFor(std::int64_t n, std::int64_t block,
                             const std::function<void(std::int64_t, std::int64_t)>& body) {
    if (n <= 0) return;
    block = std::max<std::int64_t>(1, block);
    auto set = std::make_shared<BlockSet>();
    set->n = n;
    set->block = block;
    set->count = (n + block - 1) / block;
    set->body = &body;
    const std::int64_t helpers = std::min<std::int64_t>(set->count - 1, size());
    if (helpers > 0) {
        {
            std::lock_guard lock(mutex_);
            // At the front: the command that asked should finish before new ones start.
            for (std::int64_t i = 0; i < helpers; ++i)
                queue_.emplace_front([set] { set->Drain(); });
            queued_.store(queue_.size(), std::memory_order_relaxed);
        }
        wake_.notify_all();
    }
    set->Drain();
    // The helpers' last blocks usually end within microseconds: wait for them awake first.
    if (!SpinUntil([&] { return set->done.load() == set->count; }, kSpin)) {
        std::unique_lock lock(set->mutex);
        set->finished.wait(lock, [&] { return set->done.load() == set->count; });
    }
    // A helper that starts after every block is claimed returns at once; `body` is not
    // touched after `done` reached `count`.
    if (set->error) std::rethrow_exception(set->error);
    if (const int faults = set->raised.load() & (FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID))
        std::feraiseexcept(faults);
}

void ForBlocks(ThreadPool* pool, std::int64_t n, std::int64_t block,
               const std::function<void(std::int64_t, std::int64_t)>& body) {
    if (pool == nullptr || n <= block || pool->size() < 2) {
        if (n > 0) body(0, n);
        return;
    }
    pool->ParallelFor(n, block, body);
}

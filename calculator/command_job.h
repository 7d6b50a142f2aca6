// A run of commands on the thread pool: the automatic run submits all 43 at once, a click
// submits one.  Each command runs on its own thread with the shared, immutable inputs; the
// outcomes are delivered strictly in the commands' order, each as soon as it and every
// earlier one are complete.  An error in command k ends the run as it would end a run of
// one command after another: k's outcome (its lines and the error) is the last delivered,
// the later commands are stopped and their outcomes discarded.  So the delivered text is
// the one-thread text at any thread count.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "command_run.h"

class ThreadPool;

class CommandJob {
  public:
    enum class End { Completed, Error, Stopped };

    struct Callbacks {
        // Outcome `index`, in order; called on a worker thread, never two at once.
        std::function<void(std::size_t index, CommandOutcome&& outcome)> outcome;
        // Once, after the last outcome, when no command of the run is running any more.
        std::function<void(End end)> finished;
    };

    // Starts `commands` on `pool`.  `profile`, when given, receives the sum of the commands'
    // reading and printing times (of the delivered ones), before `finished` is called.
    static std::shared_ptr<CommandJob> Start(ThreadPool& pool, std::vector<CommandFn> commands,
                                             std::shared_ptr<const CommandInputs> inputs,
                                             Callbacks callbacks, PhaseTimes* profile = nullptr);

    // Submits the commands of a job made with the constructor (Start does both).  The
    // constructor and Launch are apart so that a caller can keep the job before any
    // callback can run.
    static void Launch(const std::shared_ptr<CommandJob>& job);

    // Asks every command of the run to stop; commands not yet started do not start.
    void RequestStop() { stop_.request_stop(); }
    // Blocks until `finished` has returned.
    void Wait();
    bool Finished();

    CommandJob(ThreadPool& pool, std::vector<CommandFn> commands,
               std::shared_ptr<const CommandInputs> inputs, Callbacks callbacks,
               PhaseTimes* profile);

  private:
    struct Slot {
        std::optional<CommandOutcome> outcome;
        PhaseTimes times;
    };

    void RunOne(std::size_t index);
    // Delivers the outcomes that are ready, in order.  Called with mutex_ held.
    void DeliverReady();

    ThreadPool& pool_;
    const std::vector<CommandFn> commands_;
    const std::shared_ptr<const CommandInputs> inputs_;
    const Callbacks callbacks_;
    PhaseTimes* const profile_;
    std::stop_source stop_;

    std::mutex mutex_;
    std::condition_variable doneCv_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0;     // the next outcome to deliver
    std::size_t running_ = 0;  // commands submitted and not yet ended
    std::optional<End> end_;   // set once the last outcome is delivered
    bool finished_ = false;    // `finished` has returned
};

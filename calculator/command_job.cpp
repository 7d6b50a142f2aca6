/*
 * Runs a list of commands in parallel on a thread pool and hands their outcomes back in list
 * order. Launch submits one pool task per command; each task (RunOne) runs its command, stores the
 * outcome in its slot under mutex_ and calls DeliverReady, which releases the longest ready prefix
 * and fixes end_ at the first error, stop or final outcome. The task that brings running_ to zero
 * calls `finished`, then sets finished_ for Wait and Finished. All tasks share one stop_source, so
 * an error or RequestStop keeps commands that have not yet started from running.
 */
#include "command_job.h"

#include <exception>

#include "thread_pool.h"

CommandJob::CommandJob(ThreadPool& pool, std::vector<CommandFn> commands,
                       std::shared_ptr<const CommandInputs> inputs, Callbacks callbacks,
                       PhaseTimes* profile)
    : pool_(pool),
      commands_(std::move(commands)),
      inputs_(std::move(inputs)),
      callbacks_(std::move(callbacks)),
      profile_(profile),
      slots_(commands_.size()),
      running_(commands_.size()) {}

std::shared_ptr<CommandJob> CommandJob::Start(ThreadPool& pool, std::vector<CommandFn> commands,
                                              std::shared_ptr<const CommandInputs> inputs,
                                              Callbacks callbacks, PhaseTimes* profile) {
    auto job = std::make_shared<CommandJob>(pool, std::move(commands), std::move(inputs),
                                            std::move(callbacks), profile);
    Launch(job);
    return job;
}

void CommandJob::Launch(const std::shared_ptr<CommandJob>& job) {
    // With no commands nothing is submitted: `finished` runs on the calling thread before Start
    // returns.
    if (job->commands_.empty()) {
        if (job->callbacks_.finished) job->callbacks_.finished(End::Completed);
        std::lock_guard lock(job->mutex_);
        job->end_ = End::Completed;
        job->finished_ = true;
        return;
    }
    // Each task holds its own copy of the shared_ptr, so the job lives until its last task has
    // run, even if the caller drops it.
    for (std::size_t i = 0; i < job->commands_.size(); ++i)
        job->pool_.Submit([job, i] { job->RunOne(i); });
}

void CommandJob::RunOne(std::size_t index) {
    CommandOutcome outcome;
    PhaseTimes times;
    if (stop_.stop_requested()) {
        outcome.stopped = true;  // never started
    } else {
        try {
            outcome = RunCommand(commands_[index], *inputs_, Exec{stop_.get_token(), &pool_},
                                 profile_ ? &times : nullptr);
        } catch (const std::exception&) {
            // RunCommand turns every error of a command into its outcome; anything else
            // still ends the run with a message rather than escaping a worker.
            outcome.error = "Out of memory";
        }
    }
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        slots_[index].outcome = std::move(outcome);
        slots_[index].times = times;
        // Example with three commands ending in the order 2, 0, 1: slot 2 waits, 0 is delivered
        // alone, then the task of 1 delivers 1 and 2 together and sets Completed.
        DeliverReady();
        last = --running_ == 0;
    }
    if (!last) return;
    // Every command has ended, so every outcome up to the end has been delivered.
    End end;
    {
        std::lock_guard lock(mutex_);
        if (!end_) end_ = End::Completed;
        end = *end_;
    }
    // `finished` is called without the lock held, so it may call Finished.
    if (callbacks_.finished) callbacks_.finished(end);
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    doneCv_.notify_all();
}

void CommandJob::DeliverReady() {
    while (!end_ && next_ < slots_.size() && slots_[next_].outcome) {
        Slot& slot = slots_[next_];
        CommandOutcome outcome = std::move(*slot.outcome);
        slot.outcome.reset();
        if (profile_) {
            profile_->parse += slot.times.parse;
            profile_->format += slot.times.format;
        }
        if (outcome.error) {
            end_ = End::Error;
        } else if (outcome.stopped) {
            end_ = End::Stopped;
        } else if (next_ + 1 == slots_.size()) {
            end_ = End::Completed;
        }
        // The later commands have nothing left to deliver: stop them.
        if (end_ && *end_ != End::Completed) stop_.request_stop();
        // The callback runs with mutex_ held, so it must not call Wait or Finished.
        if (callbacks_.outcome) callbacks_.outcome(next_, std::move(outcome));
        ++next_;
    }
}

void CommandJob::Wait() {
    std::unique_lock lock(mutex_);
    doneCv_.wait(lock, [this] { return finished_; });
}

bool CommandJob::Finished() {
    std::lock_guard lock(mutex_);
    return finished_;
}

// The automatic run: clears the Result box and runs the 43 commands in their fixed order,
// each exactly as a click on its button would.  A command that stops at its shape test or a
// failed factorisation ends normally; an error raised inside a command ends the whole run.
// With a pool the commands run at once, and their outputs still join the Result box in
// order, so the text is the same at any thread count.
#include "auto_run.h"

#include "command_job.h"
#include "commands.h"
#include "form.h"
#include "result_display.h"

namespace {

// Signals busy on construction and not busy on destruction, however the run ends.
class BusyScope {
  public:
    explicit BusyScope(const std::function<void(bool)>& hook) : hook_(hook) {
        if (hook_) hook_(true);
    }
    ~BusyScope() {
        if (hook_) hook_(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    const std::function<void(bool)>& hook_;
};

}  // namespace

std::vector<CommandFn> AutoRunCommands() {
    std::vector<CommandFn> commands;
    for (const CommandInfo* command : AutoRunOrder())
        commands.push_back(CommandOf(command->handler));
    return commands;
}

void TForm1::SpeedButton49Click() {
    BusyScope busy(OnBusyChanged);
    Clear1Click();
    if (Pool == nullptr) {
        for (const CommandFn command : AutoRunCommands()) RunOnForm(command);
        return;
    }
    // The outcomes arrive in order on the pool's threads while this thread waits; an
    // error or a stop ends the run at that outcome.
    std::optional<CommandOutcome> last;
    auto job =
        CommandJob::Start(*Pool, AutoRunCommands(), std::make_shared<const CommandInputs>(Inputs()),
                          {[&](std::size_t, CommandOutcome&& outcome) {
                               if (outcome.error || outcome.stopped) {
                                   last = std::move(outcome);
                                   return;
                               }
                               Apply(std::move(outcome));
                           },
                           nullptr},
                          Profile);
    // A stop request of the caller reaches the run's commands.
    std::stop_callback forward(Stop, [&] { job->RequestStop(); });
    job->Wait();
    if (last) Apply(std::move(*last));
}

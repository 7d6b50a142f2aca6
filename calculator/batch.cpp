/*
 * Runs a batch job on the calculator core: it loads the boxes, coefficient, precision and
 * separator into the form, dispatches each named command as a click, then optionally saves the
 * Result box. FindHandler maps a name to a form handler. RunOne dispatches one handler and, when
 * onCommand is set, builds a CommandRecord from the lines that command appended.
 */
#include "batch.h"

#include "commands.h"
#include "result_file.h"

namespace {

using Handler = void (TForm1::*)();

// "Clear" is matched before the command table is searched; an unknown name gives nullptr.
Handler FindHandler(std::string_view name) {
    if (name == "Clear") return &TForm1::Clear1Click;
    const CommandInfo* command = FindCommand(name);
    return command != nullptr ? command->handler : nullptr;
}

// Runs one handler as a click; with job.onCommand, reports what it did.  Returns true when
// it produced its result; `reported` tells whether an error was reported.
bool RunOne(TForm1& form, Handler handler, const BatchJob& job, const ErrorSink& report,
            bool& reported) {
    // The command's label line will be at index `before`, and any message line right after it.
    const std::size_t before = form.RichEdit3.size();
    // Both are reset so the flag and the shown value describe only this command.
    form.ErrorLineAppended = false;
    form.LastResult.reset();
    std::optional<std::string> error;
    const bool ok = Dispatch(form, handler, [&](const std::string& m) {
        error = m;
        report(m);
    });
    reported = error.has_value();
    if (job.onCommand && handler != &TForm1::Clear1Click) {
        CommandRecord record{{}, &form.LastResult, error, std::nullopt};
        if (form.RichEdit3.size() > before) {
            record.label = form.RichEdit3[before];
            // A label line such as "inv(A)=" becomes "inv(A)".
            if (!record.label.empty() && record.label.back() == '=') record.label.pop_back();
        }
        if (form.ErrorLineAppended && form.RichEdit3.size() > before + 1) {
            std::string line = form.RichEdit3[before + 1];
            while (!line.empty() && line.front() == ' ') line.erase(line.begin());
            while (!line.empty() && line.back() == ' ') line.pop_back();
            record.refusal = line;
        }
        job.onCommand(record);
    }
    // A command that appended a message line in place of its result counts as incomplete, even if
    // Dispatch succeeded.
    return ok && !form.ErrorLineAppended;
}

}  // namespace

bool IsBatchCommand(std::string_view name) {
    return FindHandler(name) != nullptr;
}

bool RunBatch(TForm1& form, const BatchJob& job, const ErrorSink& report) {
    form.DecimalSeparator = job.separator;
    if (job.a) form.RichEdit1 = *job.a;
    if (job.b) form.RichEdit2 = *job.b;
    if (job.x) form.Edit1 = *job.x;
    bool complete = true;
    if (job.precision) {
        form.ComboBox1 = *job.precision;
        complete &= Dispatch(form, &TForm1::ComboBox1Change, report);
    }
    for (const auto& name : job.commands) {
        if (form.Stop.stop_requested()) return false;
        const Handler handler = FindHandler(name);
        if (handler == nullptr) {
            report("Unknown command " + name + ".");
            complete = false;
            continue;
        }
        bool reported = false;
        // With onCommand, AuTo is replayed command by command after a Clear, so each gets its own
        // record; it ends at the first reported error.
        if (job.onCommand && handler == &TForm1::SpeedButton49Click) {
            form.Clear1Click();
            for (const CommandInfo* command : AutoRunOrder()) {
                if (form.Stop.stop_requested()) return false;
                complete &= RunOne(form, command->handler, job, report, reported);
                if (reported) break;
            }
            continue;
        }
        complete &= RunOne(form, handler, job, report, reported);
    }
    if (form.Stop.stop_requested()) return false;
    // The save goes through Dispatch, so a write failure is reported and makes the result false.
    if (job.save) complete &= Dispatch([&] { SaveLines(form.RichEdit3, *job.save); }, report);
    return complete;
}

#include "batch.h"

#include "commands.h"
#include "result_file.h"

namespace {

using Handler = void (TForm1::*)();

Handler FindHandler(std::string_view name) {
    if (name == "Clear") return &TForm1::Clear1Click;
    const CommandInfo* command = FindCommand(name);
    return command != nullptr ? command->handler : nullptr;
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
        form.ErrorLineAppended = false;
        complete &= Dispatch(form, handler, report);
        complete &= !form.ErrorLineAppended;
    }
    if (form.Stop.stop_requested()) return false;
    if (job.save) complete &= Dispatch([&] { SaveLines(form.RichEdit3, *job.save); }, report);
    return complete;
}

// TForm1: start values, the dispatcher, running a command on the form, the precision box
// and Clear.
#include "form.h"

#include <new>

#include "commands_core.h"
#include "fp_guard.h"
#include "number_format.h"
#include "result_display.h"

// Construction sets the same start state FormCreate gives, so a form is usable without a separate
// call.
TForm1::TForm1() {
    FormCreate();
}

// Boxes A and B start as the same 3 × 3 identity text, the Result box empty and no result shown;
// 1000 matches the default scale of CommandInputs.
void TForm1::FormCreate() {
    RichEdit3.clear();
    RichEdit1 = {"1 0 0", "0 1 0", "0 0 1"};
    RichEdit2 = RichEdit1;
    PrecisionScale = 1000;
    LastResult.reset();
}

// Wraps a member handler in a callable so both overloads report errors the same way.
bool Dispatch(TForm1& form, void (TForm1::*handler)(), const ErrorSink& report) {
    return Dispatch([&] { (form.*handler)(); }, report);
}

// True only when the action returns normally. A CalcError is reported as its message plus a full
// stop, memory exhaustion as a fixed message, and a stop request silently; any other exception
// leaves Dispatch.
bool Dispatch(const std::function<void()>& action, const ErrorSink& report) {
    try {
        action();
        return true;
    } catch (const CalcError& e) {
        report(e.message() + ".");
    } catch (const std::bad_alloc&) {
        report("Out of memory.");
    } catch (const CommandStopped&) {
    }
    return false;
}

// Prints with the form's current scale and separator, so a change of ComboBox1 or DecimalSeparator
// shows in the next number printed.
std::string TForm1::FormatNumber(Extended x) const {
    return ::FormatNumber(x, PrecisionScale, DecimalSeparator);
}

// Gathers the boxes, x text, scale and separator as they are at the call; the command then reads
// only this value.
CommandInputs TForm1::Inputs() const {
    return CommandInputs{RichEdit1, RichEdit2, Edit1, PrecisionScale, DecimalSeparator};
}

// Order matters: lines and the result are applied before any throw, so the label and any lines
// printed before an error stay in the Result box and the dispatcher then adds the message.
// LastResult is replaced even when the command showed none.
void TForm1::Apply(CommandOutcome&& outcome) {
    RichEdit3.insert(RichEdit3.end(), std::make_move_iterator(outcome.lines.begin()),
                     std::make_move_iterator(outcome.lines.end()));
    LastResult = std::move(outcome.result);
    // Apply sets the flag but never clears it.
    if (outcome.refused) ErrorLineAppended = true;
    if (outcome.error) throw CalcError(*outcome.error);
    if (outcome.stopped) throw CommandStopped{};
}

// Runs the command on the calling thread, with the form's stop token, pool and profile, then
// applies its outcome.
void TForm1::RunOnForm(CommandFn command) {
    Apply(RunCommand(command, Inputs(), Exec{Stop, Pool}, Profile));
}

// PrecisionScale changes only when the reading and the fault check both return normally, so a bad
// text leaves the previous scale in place.
void TForm1::ComboBox1Change() {
    FloatingPointScope faults;
    const Extended scale = PrecisionScaleFromText(ComboBox1, DecimalSeparator);
    faults.Check();
    PrecisionScale = scale;
}

// Only the Result box is emptied; LastResult keeps the last value.
void TForm1::Clear1Click() {
    RichEdit3.clear();
}

// ---- handlers ----

using namespace core_commands;

// Each handler runs one command from core_commands on the form; which button calls which handler
// is set by the command table.
void TForm1::SpeedButton1Click() {
    RunOnForm(kA);
}
void TForm1::SpeedButton5Click() {
    RunOnForm(kB);
}
void TForm1::SpeedButton2Click() {
    RunOnForm(kTransposeA);
}
void TForm1::SpeedButton7Click() {
    RunOnForm(kTransposeB);
}
void TForm1::SpeedButton6Click() {
    RunOnForm(kInverseA);
}
void TForm1::SpeedButton8Click() {
    RunOnForm(kInverseB);
}
void TForm1::SpeedButton10Click() {
    RunOnForm(kMaxA);
}
void TForm1::SpeedButton12Click() {
    RunOnForm(kMaxB);
}
void TForm1::SpeedButton11Click() {
    RunOnForm(kMinA);
}
void TForm1::SpeedButton13Click() {
    RunOnForm(kMinB);
}
void TForm1::SpeedButton14Click() {
    RunOnForm(kNormA);
}
void TForm1::SpeedButton15Click() {
    RunOnForm(kNormB);
}
void TForm1::SpeedButton16Click() {
    RunOnForm(kScaleA);
}
void TForm1::SpeedButton17Click() {
    RunOnForm(kScaleB);
}
void TForm1::SpeedButton19Click() {
    RunOnForm(kDimA);
}
void TForm1::SpeedButton20Click() {
    RunOnForm(kDimB);
}
void TForm1::SpeedButton24Click() {
    RunOnForm(kTraceA);
}
void TForm1::SpeedButton25Click() {
    RunOnForm(kTraceB);
}
void TForm1::SpeedButton26Click() {
    RunOnForm(kQRA);
}
void TForm1::SpeedButton28Click() {
    RunOnForm(kQRB);
}
void TForm1::SpeedButton29Click() {
    RunOnForm(kLUA);
}
void TForm1::SpeedButton30Click() {
    RunOnForm(kLUB);
}
void TForm1::SpeedButton31Click() {
    RunOnForm(kCholeskyA);
}
void TForm1::SpeedButton36Click() {
    RunOnForm(kCholeskyB);
}
void TForm1::SpeedButton32Click() {
    RunOnForm(kDeterminantA);
}
void TForm1::SpeedButton37Click() {
    RunOnForm(kDeterminantB);
}
void TForm1::SpeedButton34Click() {
    RunOnForm(kRankA);
}
void TForm1::SpeedButton35Click() {
    RunOnForm(kRankB);
}
void TForm1::SpeedButton41Click() {
    RunOnForm(kSvdA);
}
void TForm1::SpeedButton42Click() {
    RunOnForm(kSvdB);
}
void TForm1::SpeedButton33Click() {
    RunOnForm(kEigenA);
}
void TForm1::SpeedButton43Click() {
    RunOnForm(kEigenB);
}
void TForm1::SpeedButton27Click() {
    RunOnForm(kPowerA);
}
void TForm1::SpeedButton44Click() {
    RunOnForm(kPowerB);
}
void TForm1::SpeedButton4Click() {
    RunOnForm(kAdd);
}
void TForm1::SpeedButton9Click() {
    RunOnForm(kSubtract);
}
void TForm1::SpeedButton21Click() {
    RunOnForm(kAnd);
}
void TForm1::SpeedButton22Click() {
    RunOnForm(kOr);
}
void TForm1::SpeedButton23Click() {
    RunOnForm(kXor);
}
void TForm1::SpeedButton39Click() {
    RunOnForm(kArrayMultiply);
}
void TForm1::SpeedButton40Click() {
    RunOnForm(kArrayDivide);
}
void TForm1::SpeedButton18Click() {
    RunOnForm(kProduct);
}
void TForm1::SpeedButton38Click() {
    RunOnForm(kDivide);
}

// Maps a handler to its command for callers that run commands away from the form. A linear search
// over 43 entries; a handler not in the table, such as AuTo's SpeedButton49Click, gives nullptr.
// The table is built once, on the first call.
CommandFn CommandOf(void (TForm1::*handler)()) {
    using F = TForm1;
    static const struct {
        void (TForm1::*handler)();
        CommandFn command;
    } kTable[] = {
        {&F::SpeedButton1Click, kA},
        {&F::SpeedButton5Click, kB},
        {&F::SpeedButton2Click, kTransposeA},
        {&F::SpeedButton7Click, kTransposeB},
        {&F::SpeedButton6Click, kInverseA},
        {&F::SpeedButton8Click, kInverseB},
        {&F::SpeedButton10Click, kMaxA},
        {&F::SpeedButton12Click, kMaxB},
        {&F::SpeedButton11Click, kMinA},
        {&F::SpeedButton13Click, kMinB},
        {&F::SpeedButton14Click, kNormA},
        {&F::SpeedButton15Click, kNormB},
        {&F::SpeedButton16Click, kScaleA},
        {&F::SpeedButton17Click, kScaleB},
        {&F::SpeedButton19Click, kDimA},
        {&F::SpeedButton20Click, kDimB},
        {&F::SpeedButton24Click, kTraceA},
        {&F::SpeedButton25Click, kTraceB},
        {&F::SpeedButton26Click, kQRA},
        {&F::SpeedButton28Click, kQRB},
        {&F::SpeedButton29Click, kLUA},
        {&F::SpeedButton30Click, kLUB},
        {&F::SpeedButton31Click, kCholeskyA},
        {&F::SpeedButton36Click, kCholeskyB},
        {&F::SpeedButton32Click, kDeterminantA},
        {&F::SpeedButton37Click, kDeterminantB},
        {&F::SpeedButton34Click, kRankA},
        {&F::SpeedButton35Click, kRankB},
        {&F::SpeedButton41Click, kSvdA},
        {&F::SpeedButton42Click, kSvdB},
        {&F::SpeedButton33Click, kEigenA},
        {&F::SpeedButton43Click, kEigenB},
        {&F::SpeedButton27Click, kPowerA},
        {&F::SpeedButton44Click, kPowerB},
        {&F::SpeedButton4Click, kAdd},
        {&F::SpeedButton9Click, kSubtract},
        {&F::SpeedButton21Click, kAnd},
        {&F::SpeedButton22Click, kOr},
        {&F::SpeedButton23Click, kXor},
        {&F::SpeedButton39Click, kArrayMultiply},
        {&F::SpeedButton40Click, kArrayDivide},
        {&F::SpeedButton18Click, kProduct},
        {&F::SpeedButton38Click, kDivide},
    };
    // Member pointers are compared at run time; this table and the handlers above must be kept in
    // step by hand.
    for (const auto& entry : kTable)
        if (entry.handler == handler) return entry.command;
    return nullptr;
}

// One run of the batch tool on the calculator core: box texts, coefficient, precision and
// separator, then the named commands in order, exactly like clicks, then an optional save.
// The command-line tool and the fuzz target both drive the core through RunBatch.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form.h"

// What one command did, for output in a format other than the Result box's text.
struct CommandRecord {
    std::string label;                   // its label line without "=": "inv(A)", "A^(3)"
    const std::optional<Result>* value;  // the value it showed, if any
    std::optional<std::string> error;    // the reported error (with its full stop)
    std::optional<std::string> refusal;  // the message line in place of the result
};

struct BatchJob {
    std::optional<Lines> a, b;                      // the boxes; unset keeps the start value
    std::optional<std::string> x, precision, save;  // save: the file the Result box goes to
    char separator = '.';
    std::vector<std::string> commands;  // command names from the table, or "Clear"
    // When set, called after every command, the automatic run's 43 one by one (run then
    // one after another, each as its own click would, ending at the first reported error).
    std::function<void(const CommandRecord&)> onCommand;
};

// True for a name RunBatch accepts: a button's name ("inv(A)", "A^x", "AuTo") or "Clear".
bool IsBatchCommand(std::string_view name);

// Runs `job` on `form` (with the form's pool and stop token); every reported error goes to
// `report`.  Returns true when every step produced its result: no error was reported and no
// command appended a message line (" Error: ...") in place of its result.  A stop request
// ends the run before the next command and skips the save.  The Result box is left in
// form.RichEdit3.
bool RunBatch(TForm1& form, const BatchJob& job, const ErrorSink& report);

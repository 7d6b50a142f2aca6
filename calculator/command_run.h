// A command as a function: from its inputs (the box texts, x, precision, separator) to the
// lines it appends to the Result box, the value it shows, or the error that ends it.
//
// Nothing a command reads can change while it runs (the inputs are immutable and shared),
// and nothing it writes is shared: its matrices are its own, MatrixError and the
// floating-point flags are its thread's.  So any number of commands may run at once, on any
// threads, each giving the bits it gives alone.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "calc_error.h"
#include "exec.h"
#include "phase_timer.h"
#include "results.h"
#include "text_input.h"

struct CommandInputs {
    Lines a, b;           // boxes A and B
    std::string x = "1";  // the coefficient's text
    Extended precisionScale = 1000;
    char separator = '.';  // decimal separator of input and output alike
};

struct CommandOutcome {
    Lines lines;                   // appended to the Result box, label line first
    std::optional<Result> result;  // the value shown, when the command showed one
    // The message (without the final full stop) of an error that ended the command: a text
    // that is not a number, a floating-point fault, running out of memory.
    std::optional<std::string> error;
    bool refused = false;  // an error line (" Error: ...") stands in place of the result
    bool stopped = false;  // a stop request ended it
};

class CommandRun;
using CommandFn = void (*)(CommandRun&);

// Runs one command on the calling thread: clears the floating-point flags first, and turns
// a CalcError, running out of memory or a stop request into the outcome.  `profile`, when
// given, receives the time spent reading boxes and printing.
CommandOutcome RunCommand(CommandFn command, const CommandInputs& inputs, const Exec& exec = {},
                          PhaseTimes* profile = nullptr);

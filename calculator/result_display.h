// ShowResult: completes a command's label line with "=" and prints its result in the
// layout of its kind.  Every number goes through FormatNumber and is right-aligned in a
// ten-character cell.  A pure function of its arguments.
#pragma once

#include <stop_token>

#include "results.h"
#include "text_input.h"

// Appends to `box`, whose last line is the label line.  `scale` and `sep` are the precision
// scale and the decimal separator.  A stop request ends the printing between two rows
// (CommandStopped is thrown).
void ShowResult(const Result& result, Extended scale, char sep, Lines& box,
                const std::stop_token& stop = {});

// Thrown inside a command when its stop was requested.
struct CommandStopped {};

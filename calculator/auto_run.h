// The automatic run's commands, in its order.
#pragma once

#include <vector>

#include "command_run.h"

std::vector<CommandFn> AutoRunCommands();

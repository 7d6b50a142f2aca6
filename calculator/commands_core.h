// The 43 commands as functions of their inputs (see command_run.h), one per button.
#pragma once

#include "command_run.h"

namespace core_commands {
extern const CommandFn kA, kB, kTransposeA, kTransposeB, kInverseA, kInverseB, kMaxA, kMaxB, kMinA,
    kMinB, kNormA, kNormB, kScaleA, kScaleB, kDimA, kDimB, kTraceA, kTraceB, kQRA, kQRB, kLUA, kLUB,
    kCholeskyA, kCholeskyB, kDeterminantA, kDeterminantB, kRankA, kRankB, kSvdA, kSvdB, kEigenA,
    kEigenB, kPowerA, kPowerB, kAdd, kSubtract, kAnd, kOr, kXor, kArrayMultiply, kArrayDivide,
    kProduct, kDivide;
}  // namespace core_commands

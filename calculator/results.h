// What a command produces: one typed value per kind of result, as the Result box shows it.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "matrix.h"

// A matrix, shown with its own shape (a matrix of r rows and no columns shows r empty rows).
struct MatrixResult {
    RCOMat value;
};

struct ScalarResult {
    Extended value = 0;
};

// The shape of an operand, "r*c".
struct DimensionResult {
    std::int32_t rows = 0, cols = 0;
};

// Two factors: Q and R, L and U, or L and D.
struct FactorsResult {
    enum class Kind { QR, LU, LDL };
    Kind kind = Kind::QR;
    RCOMat first, second;
};

// A = U*S*V: U m x m, S m x n, V n x n (V as returned, transposed).
struct SvdResult {
    RCOMat U, S, V;
};

// Eigenvalues in the order they were found: re[k] + im[k] i, k = 0 .. n-1.
struct EigenResult {
    std::vector<double> re, im;
};

using Result = std::variant<MatrixResult, ScalarResult, DimensionResult, FactorsResult, SvdResult,
                            EigenResult>;

// Number of matrix elements the result holds (its share of a command's memory).
std::int64_t ElementCount(const Result& result);

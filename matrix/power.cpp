// Integer power of a square matrix by repeated products.
#include <cstdint>
#include <cstring>
#include <utility>

#include "fp_status.h"
#include "matrix.h"

namespace {

// True when X and Y hold the same bits in every element (so -0 and 0 differ, and a NaN
// equals the same NaN): the next product W * A is then the same as this one.
bool SameBits(const RCOMat& X, const RCOMat& Y) {
    if (X.size() != Y.size()) return false;
    for (std::size_t i = 0; i < X.size(); ++i) {
        if (X[i].size() != Y[i].size()) return false;
        for (std::size_t j = 0; j < X[i].size(); ++j)
            // The 80 value bits of each element; the padding bytes of long double are not
            // part of the value.
            if (std::memcmp(&X[i][j], &Y[i][j], 10) != 0) return false;
    }
    return true;
}

// W := A^e (e >= 1) by e - 1 products W * A, each left in R and then taken over by W.
// Stops after the first product that raises a floating-point fault flag, after a product
// equal bit for bit to its predecessor (every later product would repeat it), and on a stop
// request.  On return R and W both hold the last power formed.  Returns MatrixError after
// the last product (0 when no product ran).
std::int32_t PositivePower(const RCOMat& A, std::int64_t e, RCOMat& W, RCOMat& R,
                           const Exec& exec) {
    std::int32_t status = 0;
    W = A;
    for (std::int64_t t = 1; t < e; ++t) {
        if (exec.stopRequested()) break;
        MatMultiply(W, A, R, exec);
        status = MatrixError;
        const bool fixedPoint = SameBits(W, R);
        // W takes over the product by exchanging storage; R is refilled by the next product.
        std::swap(W, R);
        if (FloatingPointFaultRaised() || fixedPoint) break;
    }
    R = W;
    return status;
}

}  // namespace

// MatPower(A, n, W, R): A r x r, read only; W (scratch) and R r x r, sized by the caller.
//   n = 0: R = identity (A not read).  n = 1: R = A.  n = -1: R = inverse of A (through W,
//   which receives A and is factored in place).  |n| >= 2: W = A, then |n| - 1 times
//   R = W * A, W = R; for n <= -2 finally R = inverse of W (W factored in place).
// Returns MatrixError after the last step that sets it: 3 when the final inverse found the
// power singular (R then keeps A^|n|, or its previous content for n = -1), else 0 (5 for an
// operand without rows).  Stops early, leaving the partial power in R and W, as soon as a
// product raises a floating-point fault flag.  Cost: (|n| - 1) r^3 multiply-adds, plus one
// inverse for n < 0.
std::int32_t MatPower(const RCOMat& A, std::int32_t n, RCOMat& W, RCOMat& R, const Exec& exec) {
    const std::int32_t r = static_cast<std::int32_t>(A.size());
    if (n == 0) {
        for (std::int32_t i = 0; i < r; ++i)
            for (std::int32_t j = 0; j < r; ++j) R[i][j] = i == j ? 1.0L : 0.0L;
        return 0;
    }
    if (n == 1) {
        R = A;
        return 0;
    }
    if (n == -1) {
        W = A;
        MatInverse(W, R, exec);
        return MatrixError;
    }
    const std::int64_t e = n > 0 ? static_cast<std::int64_t>(n) : -static_cast<std::int64_t>(n);
    const std::int32_t status = PositivePower(A, e, W, R, exec);
    if (n > 0 || FloatingPointFaultRaised() || exec.stopRequested()) return status;
    MatInverse(W, R, exec);
    return MatrixError;
}

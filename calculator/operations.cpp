// The operation commands.  Every command follows one shape: label line, counts of its
// operand boxes, shape test, sizing, parse, computation, result test and display.  The
// one-operand commands are data (OneOperandCommand) driving one routine; the two-operand
// commands share the same steps with their own parse of B.
//
// A command runs inside a CommandRun: its inputs, its own matrices, its output lines, its
// floating-point scope and its stop request.  Nothing is shared with any other command.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include "command_run.h"
#include "commands_core.h"
#include "fp_guard.h"
#include "result_display.h"

// The state of one running command.
class CommandRun {
  public:
    CommandRun(const CommandInputs& inputs, const Exec& exec, PhaseTimes* profile,
               CommandOutcome& out)
        : in(inputs), exec(exec), profile(profile), out(out) {}

    const CommandInputs& in;
    const Exec& exec;
    PhaseTimes* profile;
    CommandOutcome& out;

    void AppendLine(std::string line) { out.lines.push_back(std::move(line)); }

    // An error line in place of the result, then an empty line.
    void Refuse(const std::string& message, const std::string& closing = {}) {
        AppendLine(message);
        AppendLine(closing);
        out.refused = true;
    }

    // Ends the command when a floating-point fault was raised, or when it was asked to stop.
    void Check() const {
        faults_.Check();
        CheckStop();
    }
    void CheckStop() const {
        if (exec.stopRequested()) throw CommandStopped{};
    }

    // Claims the command's memory before anything is allocated: the shapes of every
    // matrix it will size, in the order it sizes them.  The first that does not fit ends
    // the command.
    void Budget(std::initializer_list<std::pair<std::int32_t, std::int32_t>> shapes) {
        for (const auto& [r, c] : shapes) Reserve(r, c);
        budgeted_ = true;
    }

    // Sizes M to r x c, within the budget claimed before (or claiming it now).
    template <typename M>
    void Size(M& target, std::int32_t r, std::int32_t c) {
        if (!budgeted_) Reserve(r, c);
        SetSize(target, r, c);
    }

    // Completes the label line and prints `result`; the result becomes the outcome's value.
    void Show(Result result) {
        {
            PhaseTimer timer(profile ? &profile->format : nullptr);
            ShowResult(result, in.precisionScale, in.separator, out.lines, exec.stop);
        }
        out.result = std::move(result);
    }

    std::chrono::nanoseconds* ParseClock() const { return profile ? &profile->parse : nullptr; }

  private:
    // Largest matrix a command sizes, and the most elements all its matrices may hold
    // together.  Beyond them the command ends with an error instead of trying to allocate
    // (and touch) gigabytes for a box whose last line is very long.
    static constexpr std::int64_t kMaxElements = std::int64_t{1} << 26;
    static constexpr std::int64_t kMaxCommandElements = std::int64_t{1} << 27;

    void Reserve(std::int32_t r, std::int32_t c) {
        const std::int64_t n = static_cast<std::int64_t>(r) * c;
        if (n > kMaxElements || sized_ + n > kMaxCommandElements)
            throw CalcError("Not enough memory for a " + std::to_string(r) + " x " +
                            std::to_string(c) + " matrix");
        sized_ += n;
    }

    std::int64_t sized_ = 0;
    bool budgeted_ = false;
    FloatingPointScope faults_;
};

CommandOutcome RunCommand(CommandFn command, const CommandInputs& inputs, const Exec& exec,
                          PhaseTimes* profile) {
    CommandOutcome out;
    try {
        CommandRun run(inputs, exec, profile, out);
        command(run);
    } catch (const CalcError& e) {
        out.error = e.message();
    } catch (const std::bad_alloc&) {
        out.error = "Out of memory";
    } catch (const CommandStopped&) {
        out.stopped = true;
    }
    // A result whose printing was cut short is not shown.
    if (out.error || out.stopped) out.result.reset();
    return out;
}

namespace {

void SetIdentity(RCOMat& M, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) M[i][j] = i == j ? 1 : 0;
}

// The eps of the singular value iteration's negligibility tests.
constexpr Extended kSvdEps = 1e-15L;

std::string NotConverged(const char* label) {
    return std::string(" Error: To Calculate ") + label + ", the iteration did not converge!";
}

// Reads box rows 0 .. r-1 into `target` (already sized r x c, cleared to 0 first, so short
// rows and blank lines read as zeros), testing the stop request as it goes.
void ReadBox(CommandRun& run, const Lines& box, std::int32_t r, std::int32_t c, const char* group,
             RCOMat& target) {
    PhaseTimer timer(run.ParseClock());
    for (auto& row : target) std::fill(row.begin(), row.end(), Extended(0));
    std::int32_t lastRow = -1;
    ParseFields(box, r, c, group, run.in.separator,
                [&](std::int32_t i, std::int32_t j, Extended v) {
                    if (i != lastRow) {
                        run.CheckStop();
                        lastRow = i;
                    }
                    target[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
                    return true;
                });
}

// What a one-operand command reads: its box, its name in messages, the operand's counts.
struct Operand {
    const Lines& box;
    const char* group;  // "Matrix(A)" / "Matrix(B)"
    std::int32_t r, c;
};

// Sizes a matrix to rows x cols and reads the operand into it.
RCOMat SizeAndParse(CommandRun& run, const Operand& x, std::int32_t rows, std::int32_t cols) {
    RCOMat target;
    run.Size(target, rows, cols);
    ReadBox(run, x.box, x.r, x.c, x.group, target);
    return target;
}

enum class ShapeTest { None, Square, RowsAtLeastCols };

// A one-operand command as data.  `run` does the sizing, parse and computation, and either
// shows the result or refuses with a message of its own.
struct OneOperandCommand {
    const char* labelA;
    const char* labelB;
    ShapeTest test;
    const char* messageA;
    const char* messageB;
    void (*run)(CommandRun& run, const Operand& x, const char* label);
};

// ---- computations of the one-operand commands ----

void RunTranspose(CommandRun& run, const Operand& x, const char*) {
    run.Budget({{x.c, x.r}, {x.r, x.c}});
    RCOMat result;
    run.Size(result, x.c, x.r);
    RCOMat work = SizeAndParse(run, x, x.r, x.c);
    MatTranspose(work, result);
    run.Check();
    run.Show(MatrixResult{std::move(result)});
}

void RunInverse(CommandRun& run, const Operand& x, const char* label) {
    run.Budget({{x.r, x.r}, {x.r, x.r}});
    RCOMat result;
    run.Size(result, x.r, x.r);
    RCOMat work = SizeAndParse(run, x, x.r, x.r);
    MatInverse(work, result, run.exec);
    run.Check();
    if (MatrixError == 3) {
        run.Refuse(std::string(" Error: To Calculate ") + label +
                   ", the Matrix must not be singular!");
        return;
    }
    run.Show(MatrixResult{std::move(result)});
}

template <Extended (*Reduce)(const RCOMat&)>
void RunReduce(CommandRun& run, const Operand& x, const char*) {
    const RCOMat m = SizeAndParse(run, x, x.r, x.c);
    const Extended value = Reduce(m);
    run.Check();
    run.Show(ScalarResult{value});
}

// Singular value decomposition of the operand.  An operand without rows or columns gets
// U = I, S = 0, V = I.  Returns false when it refused (the iteration did not converge).
bool Decompose(CommandRun& run, const Operand& x, const char* label, SvdResult& svd) {
    run.Budget({{x.r, x.r}, {x.c, x.c}, {x.r, x.c}});
    run.Size(svd.U, x.r, x.r);
    run.Size(svd.V, x.c, x.c);
    svd.S = SizeAndParse(run, x, x.r, x.c);
    if (x.r == 0 || x.c == 0) {
        SetIdentity(svd.U, x.r);
        SetIdentity(svd.V, x.c);
        return true;
    }
    const std::int32_t converged = MatSVD(svd.S, svd.U, svd.V, kSvdEps, x.r, x.c);
    run.Check();
    if (converged == 0) {
        run.Refuse(NotConverged(label));
        return false;
    }
    return true;
}

void RunNorm(CommandRun& run, const Operand& x, const char* label) {
    SvdResult svd;
    if (!Decompose(run, x, label, svd)) return;
    Extended norm = 0;
    const std::int32_t k = std::min(x.r, x.c);
    for (std::int32_t i = 0; i < k; ++i)
        if (svd.S[i][i] > norm) norm = svd.S[i][i];
    run.Show(ScalarResult{norm});
}

void RunSvd(CommandRun& run, const Operand& x, const char* label) {
    SvdResult svd;
    if (Decompose(run, x, label, svd)) run.Show(std::move(svd));
}

void RunScale(CommandRun& run, const Operand& x, const char*) {
    run.Budget({{x.r, x.c}, {x.r, x.c}});
    RCOMat result;
    run.Size(result, x.r, x.c);
    const RCOMat work = SizeAndParse(run, x, x.r, x.c);
    const Extended coefficient = TextToExtended(run.in.x, run.in.separator);
    MatScale(work, result, coefficient);
    run.Check();
    run.Show(MatrixResult{std::move(result)});
}

void RunDim(CommandRun& run, const Operand& x, const char*) {
    const RCOMat m = SizeAndParse(run, x, x.r, x.c);
    DimensionResult dim;
    MatDims(m, dim.rows, dim.cols);
    run.Show(dim);
}

void RunQR(CommandRun& run, const Operand& x, const char*) {
    FactorsResult qr{FactorsResult::Kind::QR, {}, {}};
    run.Budget({{x.r, x.r}, {x.r, x.c}});
    run.Size(qr.first, x.r, x.r);
    qr.second = SizeAndParse(run, x, x.r, x.c);
    MatQR(qr.second, x.r, x.c, qr.first, run.exec);
    run.Check();
    run.Show(std::move(qr));
}

void RunLU(CommandRun& run, const Operand& x, const char*) {
    FactorsResult lu{FactorsResult::Kind::LU, {}, {}};
    run.Budget({{x.r, x.c}, {x.r, x.c}, {x.r, x.c}});
    run.Size(lu.first, x.r, x.c);
    run.Size(lu.second, x.r, x.c);
    RCOMat work = SizeAndParse(run, x, x.r, x.c);
    const std::int32_t status = MatLU(work, lu.first, lu.second, x.r, x.c, run.exec);
    run.Check();
    if (status == -1) {
        run.Refuse(" Error: To Calculate LU, Matrix must be square!");
        return;
    }
    if (status == 0) {
        run.Refuse(" Error:  Calculate LU failed!");
        return;
    }
    run.Show(std::move(lu));
}

void RunCholesky(CommandRun& run, const Operand& x, const char*) {
    FactorsResult ldl{FactorsResult::Kind::LDL, {}, {}};
    run.Budget({{x.r, x.r}, {x.r, x.r}, {x.r, x.r}});
    run.Size(ldl.first, x.r, x.r);
    run.Size(ldl.second, x.r, x.r);
    RCOMat work = SizeAndParse(run, x, x.r, x.r);
    const bool ok = MatCholeskyLDL(work, x.r, ldl.first, ldl.second, run.exec);
    run.Check();
    if (!ok) {
        run.Refuse(" No Cholesky decomposition!");
        return;
    }
    run.Show(std::move(ldl));
}

void RunDeterminant(CommandRun& run, const Operand& x, const char*) {
    RCOMat work = SizeAndParse(run, x, x.r, x.r);
    // An empty operand has the determinant of the 0 x 0 matrix, 1.
    Extended det = 1;
    if (x.r > 0) det = MatDeterminant(work, x.r, run.exec);
    run.Check();
    run.Show(ScalarResult{det});
}

void RunRank(CommandRun& run, const Operand& x, const char*) {
    RCOMat work = SizeAndParse(run, x, x.r, x.c);
    const Extended rank = MatRank(work, x.r, x.c);
    run.Check();
    run.Show(ScalarResult{rank});
}

void RunEigen(CommandRun& run, const Operand& x, const char* label) {
    const std::int32_t n = x.r;
    matrx2 a;
    run.Size(a, n + 1, n + 1);
    std::vector<double> wr(static_cast<std::size_t>(n) + 1), wi(static_cast<std::size_t>(n) + 1);
    // The elements are read as extended reals and stored as doubles at [i+1][j+1].
    {
        PhaseTimer timer(run.ParseClock());
        std::int32_t lastRow = -1;
        ParseFields(x.box, x.r, x.c, x.group, run.in.separator,
                    [&](std::int32_t i, std::int32_t j, Extended v) {
                        if (i != lastRow) {
                            run.CheckStop();
                            lastRow = i;
                        }
                        a[i + 1][j + 1] = static_cast<double>(v);
                        return true;
                    });
    }
    run.Check();  // an element beyond the double range overflows here
    if (n > 0) {
        MatBalance(a, n, run.exec);
        run.Check();
        MatHessenberg(a, n, run.exec);
        run.Check();
        const bool converged = MatHessenbergEigen(a, n, wr, wi, run.exec);
        run.Check();
        if (!converged) {
            run.Refuse(NotConverged(label));
            return;
        }
    }
    wr.erase(wr.begin());
    wi.erase(wi.begin());
    run.Show(EigenResult{std::move(wr), std::move(wi)});
}

const OneOperandCommand kTranspose{"A'", "B'", ShapeTest::None, "", "", RunTranspose};
const OneOperandCommand kInverse{"inv(A)",
                                 "inv(B)",
                                 ShapeTest::Square,
                                 " Error: To Calculate inv(A), the Matrix must be square!",
                                 " Error: To Calculate inv(B), the Matrix must be square!",
                                 RunInverse};
const OneOperandCommand kMax{"Max(A)", "Max(B)", ShapeTest::None, "", "", RunReduce<MatMax>};
const OneOperandCommand kMin{"Min(A)", "Min(B)", ShapeTest::None, "", "", RunReduce<MatMin>};
const OneOperandCommand kTrace{"Trace(A)", "Trace(B)", ShapeTest::None,
                               "",         "",         RunReduce<MatTrace>};
const OneOperandCommand kNorm{"Norm(A)", "Norm(B)", ShapeTest::None, "", "", RunNorm};
const OneOperandCommand kScale{"A*x", "B*x", ShapeTest::None, "", "", RunScale};
const OneOperandCommand kDim{"Dim(A)", "Dim(B)", ShapeTest::None, "", "", RunDim};
const OneOperandCommand kQR{"QR(A)",
                            "QR(B)",
                            ShapeTest::RowsAtLeastCols,
                            " Error: To Calculate QR, Row>=Col!",
                            " Error: To Calculate QR, Row>=Col!",
                            RunQR};
const OneOperandCommand kLU{"LU(A)", "LU(B)", ShapeTest::None, "", "", RunLU};
const OneOperandCommand kCholesky{"Chol(A)",
                                  "Chol(B)",
                                  ShapeTest::Square,
                                  " Error: To Calculate Cholesky, Row=Col!",
                                  " Error: To Calculate Cholesky, Row=Col!",
                                  RunCholesky};
const OneOperandCommand kDeterminant{"Det(A)",
                                     "Det(B)",
                                     ShapeTest::Square,
                                     " Error: To Calculate Det(A), the Matrix must be square!",
                                     " Error: To Calculate Det(B), the Matrix must be square!",
                                     RunDeterminant};
const OneOperandCommand kRank{"Rank(A)", "Rank(B)", ShapeTest::None, "", "", RunRank};
const OneOperandCommand kSvd{"Svd(A)", "Svd(B)", ShapeTest::None, "", "", RunSvd};
const OneOperandCommand kEigen{"Eig(A)",
                               "Eig(B)",
                               ShapeTest::Square,
                               " Error: To Calculate Eig(A), Row=Col!",
                               " Error: To Calculate Eig(B), Row=Col!",
                               RunEigen};

bool ShapeFits(ShapeTest test, std::int32_t r, std::int32_t c) {
    switch (test) {
        case ShapeTest::Square:
            return r == c;
        case ShapeTest::RowsAtLeastCols:
            return r >= c;
        case ShapeTest::None:
            break;
    }
    return true;
}

template <const OneOperandCommand& cmd, bool onB>
void OneOperand(CommandRun& run) {
    const char* label = onB ? cmd.labelB : cmd.labelA;
    run.AppendLine(label);
    const Lines& box = onB ? run.in.b : run.in.a;
    const Operand x{box, onB ? "Matrix(B)" : "Matrix(A)", CountRows(box), CountCols(box)};
    if (!ShapeFits(cmd.test, x.r, x.c)) {
        run.Refuse(onB ? cmd.messageB : cmd.messageA);
        return;
    }
    cmd.run(run, x, label);
}

// ---- echo ----

template <bool onB>
void Echo(CommandRun& run) {
    const Lines& box = onB ? run.in.b : run.in.a;
    run.AppendLine(onB ? "B" : "A");
    const Operand x{box, onB ? "Matrix(B)" : "Matrix(A)", CountRows(box), CountCols(box)};
    run.Show(MatrixResult{SizeAndParse(run, x, x.r, x.c)});
}

// ---- power: x is read before the label line, which shows the exponent ----

template <bool onB>
void Power(CommandRun& run) {
    const Extended x = TextToExtended(run.in.x, run.in.separator);
    // Truncation toward zero to a signed 64-bit integer; outside that range it is an
    // invalid operation.  The exponent is the low 32 bits read as a signed number.
    if (!(x > -0x1p63L - 1 && x < 0x1p63L)) throw CalcError("Invalid floating point operation");
    const auto k = static_cast<std::int64_t>(x);
    const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(k));
    const std::string name = onB ? "B" : "A";
    const std::string label = name + "^(" + std::to_string(n) + ")";
    run.AppendLine(label);
    const Lines& box = onB ? run.in.b : run.in.a;
    const Operand op{box, onB ? "Matrix(B)" : "Matrix(A)", CountRows(box), CountCols(box)};
    if (op.r != op.c) {
        run.Refuse(" Error: To Calculate " + name + "^x, " + name + " must be square! ");
        return;
    }
    RCOMat result, work;
    run.Budget({{op.r, op.r}, {op.r, op.r}, {op.r, op.r}});
    run.Size(result, op.r, op.r);
    run.Size(work, op.r, op.r);
    const RCOMat base = SizeAndParse(run, op, op.r, op.r);
    const std::int32_t status = MatPower(base, n, work, result, run.exec);
    run.Check();
    if (n <= -1 && status == 3) {
        run.Refuse(" Error: To Calculate " + label + ", " + name + " must not be singular!");
        return;
    }
    run.Show(MatrixResult{std::move(result)});
}

// ---- two-operand commands ----

struct Pair {
    std::int32_t rA, cA, rB, cB;
};

Pair CountPair(const CommandInputs& in) {
    return {CountRows(in.a), CountCols(in.a), CountRows(in.b), CountCols(in.b)};
}

std::string SameDimsMessage(const char* label) {
    return std::string(" Error: To Calculate ") + label +
           ", the two Matrice must be same dimensions!";
}

// The operands and result of a command on two operands of the same shape.
struct SameShape {
    Pair p;
    RCOMat a, b, result;
};

// The first steps of the commands on two operands of the same shape: label line, counts,
// the same-dimensions test (its message, then `closing` as the next line), sizing, and A
// read.  Returns false when the shapes differ.
bool StartSameShape(CommandRun& run, const char* label, const std::string& message,
                    const char* closing, SameShape& s) {
    run.AppendLine(label);
    s.p = CountPair(run.in);
    const Pair& p = s.p;
    if (!(p.rA == p.rB && p.cA == p.cB)) {
        run.Refuse(message, closing);
        return false;
    }
    run.Budget({{p.rA, p.cA}, {p.rA, p.cA}, {p.rA, p.cA}});
    run.Size(s.a, p.rA, p.cA);
    run.Size(s.b, p.rA, p.cA);
    run.Size(s.result, p.rA, p.cA);
    ReadBox(run, run.in.a, p.rA, p.cA, "Matrix(A)", s.a);
    return true;
}

enum class Pairwise { Add, Subtract, And, Or, Xor };

template <Pairwise op>
void PairwiseCommand(CommandRun& run) {
    static constexpr const char* kLabels[] = {"A+B", "A-B", "A&B", "A|B", "A#B"};
    const char* label = kLabels[static_cast<int>(op)];
    SameShape s;
    if (!StartSameShape(run, label, SameDimsMessage(label), "", s)) return;
    if (op == Pairwise::Subtract) {
        // No subtraction routine: each element of B is negated as it is read, then added.
        PhaseTimer timer(run.ParseClock());
        ParseFields(run.in.b, s.p.rB, s.p.cB, "Matrix(B)", run.in.separator,
                    [&](std::int32_t i, std::int32_t j, Extended v) {
                        s.b[i][j] = -v;
                        run.Check();
                        return true;
                    });
    } else {
        ReadBox(run, run.in.b, s.p.rB, s.p.cB, "Matrix(B)", s.b);
    }
    switch (op) {
        case Pairwise::Add:
        case Pairwise::Subtract:
            MatAdd(s.a, s.b, s.result);
            break;
        case Pairwise::And:
            MatAnd(s.a, s.b, s.result);
            break;
        case Pairwise::Or:
            MatOr(s.a, s.b, s.result);
            break;
        case Pairwise::Xor:
            MatXor(s.a, s.b, s.result);
            break;
    }
    run.Check();
    run.Show(MatrixResult{std::move(s.result)});
}

// A.*B and A./B: each element of B acts right after it is read, in row-major order.
template <bool divide>
void ArrayCommand(CommandRun& run) {
    const char* label = divide ? "A./B" : "A.*B";
    const std::string message =
        std::string(" Error: To Calculate ") + label + ", the two Matrixs must be same dimensions!";
    SameShape s;
    // A.*B closes its message with a line holding one blank.
    if (!StartSameShape(run, label, message, divide ? "" : " ", s)) return;
    bool zeroDivisor = false;
    {
        PhaseTimer timer(run.ParseClock());  // reading B and the element steps interleave
        ParseFieldsPadded(run.in.b, s.p.rB, s.p.cB, "Matrix(B)", run.in.separator,
                          [&](std::int32_t i, std::int32_t j, Extended b) {
                              s.b[i][j] = b;
                              if (divide) {
                                  if (b == 0) {
                                      zeroDivisor = true;
                                      return false;
                                  }
                                  s.result[i][j] = s.a[i][j] / b;
                              } else {
                                  s.result[i][j] = s.a[i][j] * b;
                              }
                              run.Check();
                              return true;
                          });
    }
    if (zeroDivisor) {
        run.Refuse(" Error: To Calculate A./B, the Matrix B without 0!");
        return;
    }
    run.Show(MatrixResult{std::move(s.result)});
}

void ProductCommand(CommandRun& run) {
    run.AppendLine("A*B");
    const Pair p = CountPair(run.in);
    if (p.cA != p.rB) {
        run.Refuse(" Error: To Calculate A*B, A(Col)=B(Row)!");
        return;
    }
    RCOMat a, b, result;
    run.Budget({{p.rA, p.cA}, {p.rB, p.cB}, {p.rA, p.cB}});
    run.Size(a, p.rA, p.cA);
    run.Size(b, p.rB, p.cB);
    run.Size(result, p.rA, p.cB);
    ReadBox(run, run.in.a, p.rA, p.cA, "Matrix(A)", a);
    ReadBox(run, run.in.b, p.rB, p.cB, "Matrix(B)", b);
    MatMultiply(a, b, result, run.exec);
    run.Check();
    run.Show(MatrixResult{std::move(result)});
}

void DivideCommand(CommandRun& run) {
    run.AppendLine("A/B");
    const Pair p = CountPair(run.in);
    if (!(p.rB == p.cA && p.cB == p.rB)) {
        run.Refuse(" Error: To Calculate A/B, B Should be square, and A(Col)=B(Row)!");
        return;
    }
    RCOMat a, b, inverse, result;
    run.Budget({{p.rA, p.cA}, {p.rB, p.rB}, {p.rB, p.rB}, {p.rA, p.cB}});
    run.Size(a, p.rA, p.cA);
    run.Size(b, p.rB, p.rB);
    run.Size(inverse, p.rB, p.rB);
    run.Size(result, p.rA, p.cB);
    ReadBox(run, run.in.a, p.rA, p.cA, "Matrix(A)", a);
    ReadBox(run, run.in.b, p.rB, p.cB, "Matrix(B)", b);
    MatInverse(b, inverse, run.exec);
    run.Check();
    if (MatrixError == 3) {
        run.Refuse(" Error: To Calculate A/B, B must not be singular!");
        return;
    }
    MatMultiply(a, inverse, result, run.exec);
    run.Check();
    run.Show(MatrixResult{std::move(result)});
}

}  // namespace

// ---- the commands, by button ----

namespace core_commands {
const CommandFn kA = Echo<false>;
const CommandFn kB = Echo<true>;
const CommandFn kTransposeA = OneOperand<kTranspose, false>;
const CommandFn kTransposeB = OneOperand<kTranspose, true>;
const CommandFn kInverseA = OneOperand<kInverse, false>;
const CommandFn kInverseB = OneOperand<kInverse, true>;
const CommandFn kMaxA = OneOperand<kMax, false>;
const CommandFn kMaxB = OneOperand<kMax, true>;
const CommandFn kMinA = OneOperand<kMin, false>;
const CommandFn kMinB = OneOperand<kMin, true>;
const CommandFn kNormA = OneOperand<kNorm, false>;
const CommandFn kNormB = OneOperand<kNorm, true>;
const CommandFn kScaleA = OneOperand<kScale, false>;
const CommandFn kScaleB = OneOperand<kScale, true>;
const CommandFn kDimA = OneOperand<kDim, false>;
const CommandFn kDimB = OneOperand<kDim, true>;
const CommandFn kTraceA = OneOperand<kTrace, false>;
const CommandFn kTraceB = OneOperand<kTrace, true>;
const CommandFn kQRA = OneOperand<kQR, false>;
const CommandFn kQRB = OneOperand<kQR, true>;
const CommandFn kLUA = OneOperand<kLU, false>;
const CommandFn kLUB = OneOperand<kLU, true>;
const CommandFn kCholeskyA = OneOperand<kCholesky, false>;
const CommandFn kCholeskyB = OneOperand<kCholesky, true>;
const CommandFn kDeterminantA = OneOperand<kDeterminant, false>;
const CommandFn kDeterminantB = OneOperand<kDeterminant, true>;
const CommandFn kRankA = OneOperand<kRank, false>;
const CommandFn kRankB = OneOperand<kRank, true>;
const CommandFn kSvdA = OneOperand<kSvd, false>;
const CommandFn kSvdB = OneOperand<kSvd, true>;
const CommandFn kEigenA = OneOperand<kEigen, false>;
const CommandFn kEigenB = OneOperand<kEigen, true>;
const CommandFn kPowerA = Power<false>;
const CommandFn kPowerB = Power<true>;
const CommandFn kAdd = PairwiseCommand<Pairwise::Add>;
const CommandFn kSubtract = PairwiseCommand<Pairwise::Subtract>;
const CommandFn kAnd = PairwiseCommand<Pairwise::And>;
const CommandFn kOr = PairwiseCommand<Pairwise::Or>;
const CommandFn kXor = PairwiseCommand<Pairwise::Xor>;
const CommandFn kArrayMultiply = ArrayCommand<false>;
const CommandFn kArrayDivide = ArrayCommand<true>;
const CommandFn kProduct = ProductCommand;
const CommandFn kDivide = DivideCommand;
}  // namespace core_commands

// quillmark-cli: the batch tool.  One TForm1 for the whole invocation; each COMMAND runs in
// order exactly like a click on its button.  stdout receives the Result box, stderr each
// reported error.
//
// Exit status: 0 when every command produced its result, 1 when an error was reported or a
// command printed a message line (" Error: ...") in place of its result, or the Result box
// could not be written; 2 for a command line that cannot be used (nothing runs then).
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "batch.h"
#include "box_file.h"
#include "commands.h"
#include "form.h"
#include "fpu_check.h"
#include "matrix_io.h"
#include "result_export.h"
#include "thread_pool.h"

#ifndef QUILLMARK_VERSION
#define QUILLMARK_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = "quillmark-cli";

// Appends `words` to `text` as lines of at most 78 columns, each indented by `indent`.
void AppendWrapped(std::string& text, const std::vector<std::string_view>& words,
                   std::string_view indent) {
    std::size_t column = 0;
    for (const auto word : words) {
        if (column > 0 && column + 1 + word.size() > 78) {
            text += '\n';
            column = 0;
        }
        if (column == 0) {
            text += indent;
            column = indent.size();
        } else {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    text += '\n';
}

// The full usage.  The command names come from the command table, one group per column of
// the window's "Calculate" grid.
std::string Help() {
    std::string text =
        "Usage: quillmark-cli [OPTION]... COMMAND...\n"
        "Runs the calculator's COMMANDs on the matrices A and B in order, exactly as clicks on\n"
        "their buttons would, and prints the Result box on standard output.  Each reported\n"
        "error goes to standard error.\n"
        "\n"
        "Options (also written --option=VALUE):\n"
        "  --a FILE                  matrix A ('-' reads standard input); without it A is\n"
        "                            the 3 x 3 identity.  FILE is read by its ending:\n"
        "                            .csv (comma or semicolon separated), .tsv, .mtx\n"
        "                            (Matrix Market array or coordinate), anything else\n"
        "                            as typed text\n"
        "  --b FILE                  matrix B, likewise\n"
        "  --x TEXT                  the coefficient x (default 1)\n"
        "  --precision TEXT          decimal places 1-8, or 'e' for the exponent form\n"
        "                            (default 3)\n"
        "  --decimal-separator CHAR  of input and output (default: the locale's)\n"
        "  --save FILE               afterwards, save the Result box (CR LF line ends);\n"
        "                            a failed save leaves FILE as it was\n"
        "  --threads N               run the automatic run's commands on N threads, 1 to\n"
        "                            256 (default: one per core); the output is the same\n"
        "                            at any N\n"
        "  --format NAME             the output: text (the Result box, the default), json\n"
        "                            (JSON Lines: one object per command, every value in\n"
        "                            full precision), tsv, csv, octave, numpy or latex (each\n"
        "                            command's result with its label); AuTo then runs its 43\n"
        "                            commands one after another\n"
        "  --full-precision          tsv, csv, octave, numpy, latex: the shortest decimals\n"
        "                            that read back to the exact values, not as shown\n"
        "  --timings                 print on standard error how long reading, computing\n"
        "                            and printing took\n"
        "  -h, --help                print this help and exit\n"
        "  -V, --version             print the version and exit\n"
        "  --                        every later argument is a COMMAND\n"
        "\n"
        "Examples:\n"
        "  quillmark-cli --a m.csv 'inv(A)'              the inverse of a CSV matrix\n"
        "  quillmark-cli --format json --a a.mtx 'Svd(A)'  U, S and V as JSON\n"
        "  quillmark-cli --format numpy 'LU(A)'          L = np.array(...) and U\n"
        "\n"
        "Matrix files, each holding the matrix [1 2.5; 3 4]:\n"
        "  typed text (.txt or any ending)   1 2.5        one row per line, blanks or tabs\n"
        "                                    3 4\n"
        "  .csv                              1,2.5        or 1;\"2,5\" with the decimal comma\n"
        "                                    3,4\n"
        "  .tsv                              1<TAB>2.5\n"
        "  .mtx  %%MatrixMarket matrix array real general\n"
        "        2 2\n"
        "        1\n"
        "        3                           the values column by column\n"
        "        2.5\n"
        "        4\n"
        "  .mtx  %%MatrixMarket matrix coordinate real general\n"
        "        2 2 4                       rows, columns, entries; then row column value\n"
        "        1 1 1\n"
        "        1 2 2.5\n"
        "        2 1 3\n"
        "        2 2 4\n"
        "\n"
        "Output formats, for the command A on that matrix:\n"
        "  text    A=  followed by the rows as the Result box shows them\n"
        "  json    "
        "{\"command\":\"A\",\"kind\":\"matrix\",\"parts\":[{\"name\":\"\",\"type\":\"matrix\",\n"
        "           \"shape\":[2,2],\"values\":[[\"1\",\"2.5\"],[\"3\",\"4\"]]}]}\n"
        "  tsv     A  then  1<TAB>2.5  and  3<TAB>4\n"
        "  csv     A  then  1,2.5  and  3,4\n"
        "  octave  % A  then  [1 2.5; 3 4]\n"
        "  numpy   # A  then  np.array([[1, 2.5], [3, 4]])\n"
        "  latex   % A  then  \\begin{bmatrix} 1 & 2.5 \\\\ 3 & 4 \\end{bmatrix} (on four lines)\n"
        "  An eigenvalue with an imaginary part reads 1-2i (tsv, csv, octave), 1 - 2i\n"
        "  (latex) or complex(1, -2) (numpy).\n"
        "\n"
        "COMMAND is a button's name, or Clear (empties the Result box):\n";
    const std::string_view groups[] = {"  on A:   ", "  on B:   ", "  others: "};
    for (int column = 0; column < 3; ++column) {
        std::vector<std::string_view> names;
        for (const auto& command : AllCommands())
            if (command.column == column) names.push_back(command.name);
        if (column == 2) names.push_back("Clear");
        text += groups[column];
        std::string rest;
        AppendWrapped(rest, names, "          ");
        text += rest.substr(10);
    }
    text +=
        "\n"
        "SIGINT or SIGTERM stops the run: the Result box so far is printed.\n"
        "\n"
        "Exit status: 0 when every command produced its result; 1 when an error was\n"
        "reported, a command printed an error line in place of its result, or the output\n"
        "could not be written; 2 for a command line that cannot be used (nothing runs);\n"
        "130 or 143 when SIGINT or SIGTERM stopped the run.\n";
    return text;
}

struct UsageError {
    std::string why;
};

struct Options {
    std::optional<std::string> a, b, x, precision, save;
    std::optional<ExportFormat> format;  // none: the Result box as text
    bool fullPrecision = false;
    std::optional<char> separator;
    unsigned threads = ThreadPool::DefaultThreads();
    bool timings = false, help = false, version = false;
    std::vector<std::string> commands;
};

// Characters that cannot separate the integer and fraction digits: they are part of a
// number already, or they separate or quote fields.
bool UsableSeparator(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f) return false;  // blanks, tabs, line ends and other controls
    if (c >= '0' && c <= '9') return false;
    return std::strchr("+-eE\"", c) == nullptr;
}

// The decimal separator of the user's locale (LC_NUMERIC); '.' when it is not one usable
// byte.
char LocaleSeparator() {
    char sep = '.';
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const char* dp = std::localeconv()->decimal_point;
        if (dp != nullptr && std::strlen(dp) == 1 && UsableSeparator(dp[0])) sep = dp[0];
    }
    std::setlocale(LC_NUMERIC, "C");
    return sep;
}

Options ParseArgs(int argc, char** argv) {
    Options opt;
    bool only_commands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (only_commands || arg.size() < 2 || arg[0] != '-') {
            opt.commands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            only_commands = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        bool* flag = nullptr;
        if (name == "--timings")
            flag = &opt.timings;
        else if (name == "-h" || name == "--help")
            flag = &opt.help;
        else if (name == "-V" || name == "--version")
            flag = &opt.version;
        else if (name == "--full-precision")
            flag = &opt.fullPrecision;
        if (flag != nullptr) {
            if (has_value) throw UsageError{"option " + name + " takes no value"};
            *flag = true;
            continue;
        }
        std::optional<std::string>* slot = nullptr;
        if (name == "--a")
            slot = &opt.a;
        else if (name == "--b")
            slot = &opt.b;
        else if (name == "--x")
            slot = &opt.x;
        else if (name == "--precision")
            slot = &opt.precision;
        else if (name == "--save")
            slot = &opt.save;
        else if (name != "--decimal-separator" && name != "--threads" && name != "--format")
            throw UsageError{"unknown option " + name};
        if (!has_value) {
            if (i + 1 >= argc) throw UsageError{"option " + name + " needs a value"};
            value = argv[++i];
        }
        if (slot != nullptr) {
            *slot = value;
        } else if (name == "--format") {
            if (value != "text") {
                opt.format = ExportFormatFromName(value);
                if (!opt.format)
                    throw UsageError{
                        "--format takes text, json, tsv, csv, octave, numpy or latex, not '" +
                        value + "'"};
            }
        } else if (name == "--threads") {
            char* end = nullptr;
            const unsigned long n = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 256)
                throw UsageError{"--threads takes a number from 1 to 256, not '" + value + "'"};
            opt.threads = static_cast<unsigned>(n);
        } else {
            if (value.size() != 1)
                throw UsageError{"--decimal-separator takes one character, not '" + value + "'"};
            if (!UsableSeparator(value[0]))
                throw UsageError{"'" + value +
                                 "' cannot be the decimal separator (not a digit, sign, e, E, "
                                 "blank, control character or '\"')"};
            opt.separator = value[0];
        }
    }
    if (opt.help || opt.version) return opt;
    if (opt.commands.empty()) throw UsageError{"no command given"};
    for (const auto& c : opt.commands)
        if (!IsBatchCommand(c)) throw UsageError{"unknown command '" + c + "'"};
    if (opt.a == "-" && opt.b == "-")
        throw UsageError{"standard input cannot be read for both --a and --b"};
    return opt;
}

// A box from FILE: a .csv, .tsv or .mtx file is read as such and becomes the calculator's
// own text (shortest decimals with `sep`); anything else is the box's text as it stands.
Lines ReadBox(const std::string& file, char sep) {
    if (file != "-" && MatrixFileFormatOf(file) != MatrixFileFormat::Text) {
        const MatrixReadResult read = ReadMatrixFile(file, sep);
        if (!read.ok()) throw UsageError{read.error->Message()};
        return SplitLines(MatrixToBoxText(read.matrix, read.rows, read.cols, sep));
    }
    try {
        return SplitFileLines(ReadTextFile(file));
    } catch (const std::system_error& e) {
        const std::string name = file == "-" ? "standard input" : "'" + file + "'";
        throw UsageError{"cannot read " + name + ": " + e.code().message()};
    }
}

// SIGINT and SIGTERM are blocked in every thread and taken by one watcher, which turns the
// first into a stop request of the run (a signal handler could not do that safely).
class SignalWatcher {
  public:
    SignalWatcher() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
        thread_ = std::jthread([this](std::stop_token done) { Watch(done); });
    }
    std::stop_token token() const { return run_.get_token(); }
    int signal() const { return signal_.load(); }

  private:
    void Watch(const std::stop_token& done) {
        const timespec tick{0, 20'000'000};
        while (!done.stop_requested()) {
            const int sig = sigtimedwait(&set_, nullptr, &tick);
            if (sig == SIGINT || sig == SIGTERM) {
                signal_.store(sig);
                run_.request_stop();
                return;
            }
        }
    }

    sigset_t set_;
    std::stop_source run_;
    std::atomic<int> signal_{0};
    std::jthread thread_;  // last: stopped and joined first
};

// Writes `text` to standard output.  Returns 0, or the errno of the failed write.
int PrintText(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return errno ? errno : EIO;
    if (std::fflush(stdout) != 0) return errno ? errno : EIO;
    return 0;
}

// Writes the Result box to standard output.  Returns 0, or the errno of the failed write.
int PrintLines(const Lines& lines) {
    for (const auto& line : lines) {
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fputc('\n', stdout) == EOF)
            return errno ? errno : EIO;
    }
    if (std::fflush(stdout) != 0) return errno ? errno : EIO;
    return 0;
}

int Run(int argc, char** argv) {
    Options opt;
    BatchJob job;
    try {
        opt = ParseArgs(argc, argv);
        if (opt.help || opt.version) {
            const std::string text =
                opt.help ? Help()
                         : std::string(kProgram) + " (Quillmark) " + QUILLMARK_VERSION + "\n";
            errno = 0;
            if (const int err = PrintText(text); err != 0) {
                std::cerr << "Cannot write to standard output. " << std::strerror(err) << ".\n";
                return 1;
            }
            return 0;
        }
        const char sep = opt.separator ? *opt.separator : LocaleSeparator();
        if (opt.a) job.a = ReadBox(*opt.a, sep);
        if (opt.b) job.b = ReadBox(*opt.b, sep);
    } catch (const UsageError& e) {
        std::cerr << kProgram << ": " << e.why << "\nTry '" << kProgram << " --help'.\n";
        return 2;
    }
    job.x = opt.x;
    job.precision = opt.precision;
    job.save = opt.save;
    job.separator = opt.separator ? *opt.separator : LocaleSeparator();
    job.commands = opt.commands;

    // Before any other thread starts, so that all of them keep the signals blocked.
    SignalWatcher signals;
    ThreadPool pool(opt.threads);
    TForm1 form;
    form.Pool = &pool;
    form.Stop = signals.token();
    PhaseTimes phases;
    if (opt.timings) form.Profile = &phases;
    const auto start = std::chrono::steady_clock::now();
    const ErrorSink report = [](const std::string& message) { std::cerr << message << "\n"; };
    // In another format each command's result is written as it ends, in place of the box.
    std::string formatted;
    if (opt.format) {
        job.onCommand = [&](const CommandRecord& r) {
            CommandResult result;
            if (r.value->has_value())
                result = ExportOf(r.label, **r.value);
            else
                result = ExportError(r.label, CommandKind::Matrix,
                                     r.error ? *r.error : r.refusal.value_or("Stopped"));
            const ExportOptions options{opt.fullPrecision, form.PrecisionScale,
                                        form.DecimalSeparator, true};
            formatted += ExportResult(result, *opt.format, options);
        };
    }
    bool complete = RunBatch(form, job, report);

    errno = 0;
    const int err = opt.format ? PrintLines(SplitLines(formatted)) : PrintLines(form.RichEdit3);
    if (err != 0) {
        std::cerr << "Cannot write to standard output. " << std::strerror(err) << ".\n";
        complete = false;
    }
    if (opt.timings) {
        using ms = std::chrono::duration<double, std::milli>;
        const ms total = std::chrono::steady_clock::now() - start;
        const ms parse = phases.parse, format = phases.format;
        std::fprintf(stderr, "timings: parse %.3f ms, compute %.3f ms, format %.3f ms\n",
                     parse.count(), (total - parse - format).count(), format.count());
    }
    if (const int sig = signals.signal()) return 128 + sig;
    return complete ? 0 : 1;
}

// Whether a failure to start a thread means the system has no memory or threads left.
bool IsOutOfResources(const std::system_error& e) {
    return e.code() == std::errc::resource_unavailable_try_again ||
           e.code() == std::errc::not_enough_memory;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit a write fails with EFBIG, so a save reports it and keeps the old
    // file, instead of the process being killed part way.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const std::string fault = FloatingPointSetupFault(); !fault.empty()) {
        std::cerr << kProgram << ": " << fault << " Results would be wrong; stopped.\n";
        return 1;
    }
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Reading or printing a box too large for the memory left; computing reports it
        // through the dispatcher.
        std::cerr << "Out of memory.\n";
        return 1;
    } catch (const std::system_error& e) {
        // No thread could be started for the signal watcher or the pool: the system is out
        // of the memory or the threads it needs.
        std::cerr << (IsOutOfResources(e) ? std::string("Out of memory.")
                                          : std::string(kProgram) + ": " + e.what())
                  << "\n";
        return 1;
    }
}

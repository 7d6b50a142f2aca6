#include "quit_signals.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end the handler uses.  A signal handler can reach only such a plain value; it
// is set before the handlers are installed and cleared after they are removed.
volatile sig_atomic_t g_writeEnd = -1;
int g_pair[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0) {
        const ssize_t written = ::write(g_writeEnd, &byte, 1);  // a full pipe drops it
        static_cast<void>(written);
    }
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
    if (g_pair[0] >= 0) return;  // one set of handlers per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0) {
        g_pair[0] = g_pair[1] = -1;
        return;
    }
    g_writeEnd = g_pair[1];
    notifier_ = new QSocketNotifier(g_pair[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    for (const int signal : kSignals) std::signal(signal, SIG_DFL);
    g_writeEnd = -1;
    delete notifier_;
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    int last = 0;
    while (::read(g_pair[0], &byte, 1) == 1) last = byte;
    if (last != 0 && quit_) quit_(last);
}

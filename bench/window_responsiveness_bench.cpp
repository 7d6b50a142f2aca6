// How the window answers while it works (offscreen platform unless QT_QPA_PLATFORM says
// otherwise): the longest gap between two ticks of a 5 ms timer during the automatic run
// (the event loop's longest stall), the time from Stop to idle for long runs, and the time
// from a click on AuTo to its first line in the Result box.  Prints a table of medians.
//
//   window_responsiveness_bench [--repeat N]
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "main_window.h"
#include "result_view.h"

namespace {

QString RandomMatrixText(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> milli(-9999, 9999);
    QString text;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            text += QString::number(milli(gen) / 1000.0, 'f', 3);
            text += j + 1 < n ? ' ' : '\n';
        }
    return text;
}

// Notes the slowest single event the window's thread handles, with its type and receiver:
// when the event loop stalls, this says which event took the time.
class TimingApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Only the window's thread is timed (and only it touches the counters below).
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        if (depth_++ > 0) {
            if (event->type() != QEvent::Paint) {
                const bool handled = QApplication::notify(receiver, event);
                --depth_;
                return handled;
            }
            // Paint events, nested in the window's update, are timed by widget class.
            const QString painted =
                QStringLiteral("paint of %1")
                    .arg(QString::fromLatin1(receiver->metaObject()->className()));
            QElapsedTimer clock;
            clock.start();
            const bool handled = QApplication::notify(receiver, event);
            const qint64 ns = clock.nsecsElapsed();
            byKind[painted] += ns;
            slowestPaint[painted] = std::max(slowestPaint[painted], ns);
            --depth_;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        // The receiver may be gone after its event (a deferred delete): name it first.
        const QString kind = QStringLiteral("%1 to %2")
                                 .arg(type)
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()));
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        busyNs += ns;
        ++events;
        byKind[kind] += ns;
        if (ns > slowestNs) {
            slowestNs = ns;
            slowest = kind;
        }
        --depth_;
        return handled;
    }
    qint64 slowestNs = 0;
    QString slowest;
    qint64 busyNs = 0;  // time inside events since the last reset
    int events = 0;
    std::map<QString, qint64> byKind;        // time per event type and receiver class
    std::map<QString, qint64> slowestPaint;  // the longest paint per widget class

  private:
    int depth_ = 0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void WaitIdle(MainWindow& w) {
    while (w.isRunning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SetInputs(MainWindow& w, const QString& a, const QString& b, const QString& x) {
    w.matrixABox()->setPlainText(a);
    w.matrixBBox()->setPlainText(b);
    w.coefficientBox()->setText(x);
    w.clearResult();
}

// The longest gap between ticks of a 5 ms timer while `command` runs to its end, in ms.
double LongestStall(MainWindow& w, const char* command) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(5);
    auto* app = static_cast<TimingApplication*>(QCoreApplication::instance());
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > longest && std::getenv("QUILLMARK_BENCH_SLOWEST"))
            std::fprintf(stderr, "gap %.1f ms: %d events took %.1f ms\n",
                         static_cast<double>(now - last) / 1e6, app->events,
                         static_cast<double>(app->busyNs) / 1e6);
        app->busyNs = 0;
        app->events = 0;
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    last = clock.nsecsElapsed();
    w.commandButton(command)->click();
    if (std::getenv("QUILLMARK_BENCH_SLOWEST"))
        std::fprintf(stderr, "click handled in %.1f ms\n",
                     static_cast<double>(clock.nsecsElapsed() - last) / 1e6);
    WaitIdle(w);
    QApplication::processEvents();
    return static_cast<double>(longest) / 1e6;
}

// Time from Stop, `after_ms` into the run, until the window is idle again, in ms.
double StopToIdle(MainWindow& w, const char* command, int after_ms) {
    w.clearResult();
    w.commandButton(command)->click();
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < after_ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QElapsedTimer clock;
    clock.start();
    w.stopAction()->trigger();
    WaitIdle(w);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Time from a click on AuTo until the Result box shows its first line, in ms.
double ClickToFirstLine(MainWindow& w) {
    w.clearResult();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    w.commandButton("AuTo")->click();
    while (w.resultBox()->isEmpty()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    WaitIdle(w);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmark's boxes and results must not replace the user's kept work.
    QTemporaryDir work;
    qputenv("QUILLMARK_DATA_DIR", work.path().toLocal8Bit());
    TimingApplication app(argc, argv);
    MainWindow w;
    w.show();
    const QString a400 = RandomMatrixText(400, 1), b400 = RandomMatrixText(400, 2);
    const QString a200 = RandomMatrixText(200, 3), b200 = RandomMatrixText(200, 4);

    std::vector<double> stall, stopAuto, stopSvd, stopPower, first;
    for (int r = 0; r < repeat; ++r) {
        SetInputs(w, a400, b400, "3");
        app.slowestNs = 0;
        stall.push_back(LongestStall(w, "AuTo"));
        if (std::getenv("QUILLMARK_BENCH_SLOWEST"))
            std::fprintf(stderr, "slowest event during AuTo 400: %.1f ms, event %s\n",
                         static_cast<double>(app.slowestNs) / 1e6, qPrintable(app.slowest));
        if (std::getenv("QUILLMARK_BENCH_SLOWEST"))
            for (const auto& [kind, ns] : app.byKind)
                if (ns > 5'000'000)
                    std::fprintf(stderr, "  %s: %.1f ms (longest %.1f ms)\n", qPrintable(kind),
                                 static_cast<double>(ns) / 1e6,
                                 static_cast<double>(app.slowestPaint[kind]) / 1e6);
        app.byKind.clear();
        app.slowestPaint.clear();
        stopAuto.push_back(StopToIdle(w, "AuTo", 1000));
        stopSvd.push_back(StopToIdle(w, "Svd(A)", 300));
        SetInputs(w, "0 -1\n1 0", "1", "1e9");
        stopPower.push_back(StopToIdle(w, "A^x", 300));
        SetInputs(w, a200, b200, "3");
        first.push_back(ClickToFirstLine(w));
    }
    std::printf("| measure | median ms | target ms |\n|---|---|---|\n");
    std::printf("| longest event-loop stall, AuTo 400 x 400 | %.1f | 50 |\n", Median(stall));
    std::printf("| Stop to idle, AuTo 400 x 400 | %.1f | 100 |\n", Median(stopAuto));
    std::printf("| Stop to idle, Svd(A) 400 x 400 | %.1f | 100 |\n", Median(stopSvd));
    std::printf("| Stop to idle, A^x, x = 1e9, 2 x 2 rotation | %.1f | 100 |\n", Median(stopPower));
    std::printf("| click to first line, AuTo 200 x 200 | %.1f | 100 |\n", Median(first));
    return 0;
}

// quillmark: the calculator's window.
#include <QApplication>
#include <QMessageBox>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "fpu_check.h"
#include "main_window.h"
#include "quit_signals.h"

#ifndef QUILLMARK_VERSION
#define QUILLMARK_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    // Past a file-size limit a save fails with EFBIG and keeps the old file, instead of the
    // process being killed part way.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillmark"));
    // Checked once Qt and its plug-ins are loaded: they run in this process too.
    if (const std::string fault = FloatingPointSetupFault(); !fault.empty()) {
        const std::string text = fault + " Results would be wrong; Quillmark stops.";
        std::fprintf(stderr, "quillmark: %s\n", text.c_str());
        QMessageBox::critical(nullptr, QStringLiteral("Quillmark"), QString::fromStdString(text));
        return 1;
    }
    // The window starts its pool's threads; a system without room for a single one cannot
    // run any command.
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "quillmark: Out of memory: no thread could be started (%s).\n",
                     e.what());
        return 1;
    }
    // A logout, shutdown or Ctrl+C that signals the process closes the window as its close
    // button would, so the work is kept, and leaves any dialog's loop.
    const QuitSignals quitSignals([&window](int) {
        window->close();
        QApplication::quit();
    });
    window->show();
    return QApplication::exec();
}

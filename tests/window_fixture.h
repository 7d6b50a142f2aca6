// A window under test for the QtTest suites: its work kept in a private folder, its error
// messages and the addresses it hands to the desktop collected, and a watchdog that closes
// and records any modal dialog a test did not ask for.
#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <memory>
#include <optional>
#include <string_view>

#include "main_window.h"

class WindowFixture {
  public:
    std::unique_ptr<QTemporaryDir> dataDir;  // where the window keeps its work
    std::unique_ptr<MainWindow> window;
    QStringList errors;        // messages the window reported
    QList<QUrl> opened;        // addresses handed to the desktop
    bool desktopOpens = true;  // what the desktop answers
    std::optional<QString> savePath;
    QStringList unexpectedDialogs;
    bool dialogExpected = false;

    // A fresh work folder (the next window starts with the start contents).
    void newDataDir() {
        dataDir = std::make_unique<QTemporaryDir>();
        qputenv("QUILLMARK_DATA_DIR", QFile::encodeName(dataDir->path()));
    }

    // A new window over the current work folder, shown and active.
    void makeWindow() {
        if (!dataDir) newDataDir();
        window = std::make_unique<MainWindow>();
        window->form().DecimalSeparator = '.';
        window->setErrorPresenter([this](const QString& m) { errors << m; });
        window->setUrlOpener([this](const QUrl& url) {
            opened << url;
            return desktopOpens;
        });
        window->setSavePathChooser([this] { return savePath; });
        startWatchdog();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Waits until the window's run has ended.
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!window->isRunning(), 60000); }

    // Clicks a command's button and waits until its run has ended.
    void click(std::string_view name) {
        QToolButton* button = window->commandButton(name);
        QVERIFY(button != nullptr);
        button->click();
        waitIdle();
    }

    void reset() {
        watchdog_.reset();
        window.reset();
        errors.clear();
        opened.clear();
        desktopOpens = true;
        savePath.reset();
        dialogExpected = false;
        QVERIFY2(unexpectedDialogs.isEmpty(), qPrintable(unexpectedDialogs.join(", ")));
        unexpectedDialogs.clear();
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Runs `check` on the next modal dialog, then leaves closing it to `check`.
    void onNextDialog(std::function<void(QWidget*)> check) {
        dialogExpected = true;
        auto* poll = new QTimer(window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, check] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            poll->stop();
            poll->deleteLater();
            check(modal);
            dialogExpected = false;
        });
        poll->start();
    }

  private:
    void startWatchdog() {
        watchdog_ = std::make_unique<QTimer>();
        watchdog_->setInterval(50);
        QObject::connect(watchdog_.get(), &QTimer::timeout, watchdog_.get(), [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || dialogExpected) return;
            unexpectedDialogs << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        watchdog_->start();
    }

    std::unique_ptr<QTimer> watchdog_;
};

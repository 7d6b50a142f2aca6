// Pictures of the real window: at start and after the automatic run.  Under ctest this runs
// offscreen and checks what the window paints; bench/screenshot.sh runs it on an X server
// (Xvfb) with QUILLMARK_SHOT_DIR set, and then it also saves the screen and the window as PNG
// files.  QUILLMARK_SHOT_PALETTE=dark gives the desktop a dark palette first; the work
// folder is a fresh one, so the pictures show the start contents.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "glyphs.h"
#include "main_window.h"

namespace {

// A dark desktop palette like the common dark themes.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), text(0xf0, 0xf0, 0xf0), base(0x1e, 0x1e, 0x1e);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(130));
    p.setColor(QPalette::Dark, window.darker(200));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// Colours within a small distance count as the same ink (text edges are blended).
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           30;
}

}  // namespace

class WindowScreenshotTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<MainWindow> window_;
    QStringList errors_;
    QTemporaryDir work_;

    // Clicks a command button and waits until its run has ended, as a user waits for the
    // result before the next click.
    void clickCommand(const std::string& name) {
        QToolButton* button = window_->commandButton(name);
        QVERIFY(button != nullptr);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isRunning(), 60000);
    }

    // Saves the picture of the screen (X servers: `import -window root`) or of the window.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("QUILLMARK_SHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        const QString file = QDir(dir).filePath(name + ".png");
        QApplication::processEvents();
        QTest::qWait(300);  // let the X server draw everything
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !import.isEmpty()) {
            QVERIFY(QProcess::execute(import, {"-window", "root", file}) == 0);
        } else {
            QVERIFY(window_->grab().save(file));
        }
        const QString windowOnly = QDir(dir).filePath(name + "-window.png");
        QVERIFY(window_->grab().save(windowOnly));
        qInfo("saved %s", qPrintable(file));
    }

    QImage picture() const { return window_->grab().toImage(); }

  private slots:
    void initTestCase() {
        qputenv("QUILLMARK_DATA_DIR", QFile::encodeName(work_.path()));
        if (qEnvironmentVariable("QUILLMARK_SHOT_PALETTE") == QLatin1String("dark"))
            QApplication::setPalette(DarkPalette());
        window_ = std::make_unique<MainWindow>();
        window_->setErrorPresenter([this](const QString& m) { errors_ << m; });
        window_->setUrlOpener([](const QUrl&) { return true; });
        window_->move(0, 0);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void startPicture() {
        shoot(QStringLiteral("start"));
        const QImage image = picture();
        const qreal dpr = image.devicePixelRatio();
        // Between two grid buttons of the "Calculate" group lies the sky-blue background.
        const auto* calculate = window_->findChild<QToolButton*>("SpeedButton1")->parentWidget();
        const QPoint gap =
            calculate->mapTo(window_.get(), QPoint(76, 36));  // between columns 0 and 1
        const QColor c = image.pixelColor(gap * dpr);
        const bool dark = window_->look().dark;
        if (!dark) {
            QVERIFY2(c.blue() > c.red() + 40 && c.blue() > 200,
                     qPrintable(QStringLiteral("background is %1").arg(c.name())));
        } else {  // the same hue at night: a deep slate blue
            QVERIFY2(c.blue() > c.red() + 15 && c.lightness() < 80,
                     qPrintable(QStringLiteral("background is %1").arg(c.name())));
        }
        const QColor inkA = GlyphColor(GlyphRole::A, dark), inkB = GlyphColor(GlyphRole::B, dark);
        // Every button with a picture paints its operand letter in its own colour: the
        // picture of a command on B holds green, one on A navy.
        for (const CommandInfo& command : AllCommands()) {
            const QImage face = window_->commandButton(command.name)->grab().toImage();
            int navy = 0, green = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    const QColor p = face.pixelColor(x, y);
                    if (!dark) {
                        if (p.blue() > 100 && p.red() < 60 && p.green() < 80) ++navy;
                        if (p.green() > 80 && p.red() < 60 && p.blue() < 80) ++green;
                    } else {
                        if (Near(p, inkA)) ++navy;
                        if (Near(p, inkB)) ++green;
                    }
                }
            const bool usesA =
                command.name.find('A') != std::string_view::npos && command.name != "AuTo";
            const bool usesB = command.name.find('B') != std::string_view::npos;
            QVERIFY2(!usesA || navy > 0, command.button.data());
            QVERIFY2(!usesB || green > 0, command.button.data());
        }
    }

    void afterAutomaticRun() {
        clickCommand("AuTo");
        shoot(QStringLiteral("auto"));
        QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
        QVERIFY(window_->resultBox()->toPlainText().startsWith(QStringLiteral("A=\n")));
        // The Result box paints dark text on white (light text on a dark ground at night).
        const QImage box = window_->resultBox()->viewport()->grab().toImage();
        const bool night = window_->look().dark;
        int ink = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                const int l = box.pixelColor(x, y).lightness();
                if (night ? l > 155 : l < 100) ++ink;
            }
        QVERIFY(ink > 50);
    }

    // The keyboard focus on a command button and a precision text that does not convert:
    // the focus frame, the marked box and the status bar.
    void keyboardPicture() {
        QToolButton* button = window_->commandButton("inv(B)");
        button->setFocus(Qt::TabFocusReason);
        window_->precisionBox()->setCurrentText(QStringLiteral("3x"));
        shoot(QStringLiteral("keyboard"));
        QVERIFY(button->hasFocus());
        QVERIFY(window_->notice().startsWith(QStringLiteral("Precision: '3x'")));
        window_->precisionBox()->setCurrentText(QStringLiteral("3"));
        QVERIFY(window_->notice().isEmpty());
    }

    void cleanupTestCase() { window_.reset(); }
};

QTEST_MAIN(WindowScreenshotTest)
#include "window_screenshot_test.moc"

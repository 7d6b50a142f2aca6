// The window under QT_QPA_PLATFORM=offscreen: its start state and layout, the buttons
// against the batch tool, the Result box's batch appends, menus, shortcuts, pop-up menus,
// the clipboard, saving, the precision box, errors and the busy cursor.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <memory>

#include "main_window.h"

namespace {

// Builds the QString from the view's pointer and length, so the view need not end in a NUL and an
// embedded NUL stays part of the text.
QString FromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Turns the form's Result lines into a QStringList so they can be compared with the widget's text
// and with the batch tool's output in one QCOMPARE.
QStringList FormLines(const Lines& lines) {
    QStringList out;
    for (const auto& l : lines) out << QString::fromStdString(l);
    return out;
}

// Lists a menu's items as shown to the user: separators become "-" and '&' mnemonic markers are
// removed, so "&Save…" reads "Save…".
QStringList MenuItems(const QMenu* menu) {
    QStringList items;
    for (const QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove('&'));
    return items;
}

// Finds an item by its text with '&' removed and returns nullptr when no item has that text;
// callers call through the result straight away.
QAction* MenuItem(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove('&') == text) return a;
    return nullptr;
}

// What the batch tool prints for the same inputs and commands.
struct CliRun {
    QStringList lines;  // the Result box
    QString errors;     // the reported messages, one a line
};

}  // namespace

// Each test slot gets a fresh window, fresh temporary folders and cleared capture lists from
// init(), and cleanup() fails the test if a stray modal dialog appeared or an override cursor was
// left set.
class WindowMainTest : public QObject {
    Q_OBJECT

  private:
    // Owned here so a test can destroy it and build another one with different hooks, as the
    // message-box and save-dialog tests do.
    std::unique_ptr<MainWindow> window_;
    // Holds the input files written for the batch tool and the files the save tests write;
    // saveCancelledWritesNothing relies on it staying empty.
    std::unique_ptr<QTemporaryDir> dir_;
    // Created in init() before the window, because the window learns this folder from an
    // environment variable when it is built.
    std::unique_ptr<QTemporaryDir> dataDir_;  // where the window keeps its work
    // Clicks a command button and waits until its run has ended, as a user waits for the
    // result before the next click.
    void clickAsync(const char* name) { window_->commandButton(name)->click(); }

    // Waits for the run to end by polling isRunning for up to 60 s. A failed QVERIFY here returns
    // only from this helper, so the calling test then goes on to its own checks.
    void clickCommand(const std::string& name) {
        QToolButton* button = window_->commandButton(name);
        QVERIFY(button != nullptr);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isRunning(), 60000);
    }

    // Filled by the error presenter that init() installs, so errors are collected instead of being
    // shown in message boxes.
    QStringList errors_;  // messages the window reported
    QList<QUrl> opened_;  // addresses handed to the desktop
    // Returned by the save-path chooser: an empty optional acts as a cancelled dialog and a path
    // acts as the file the user chose.
    std::optional<QString> savePath_;
    // Class names of modal dialogs that the watchdog closed; cleanup() fails the test when this
    // list is not empty.
    QStringList unexpectedDialogs_;
    // Set by onNextDialog while a test waits for a dialog of its own, so the watchdog leaves that
    // dialog alone.
    bool dialogExpected_ = false;
    QTimer watchdog_;

    // The Result box's text with '\n' between lines, the form that FormLines(...).join('\n') is
    // compared with.
    QString resultText() const { return window_->resultBox()->toPlainText(); }

    // The widget must show exactly the form's Result lines.
    void verifyResultWidgetMirrorsForm() {
        // Joining the form's lines with '\n' and comparing the whole text also catches an extra or
        // missing trailing line, not only a changed one.
        const QStringList lines = FormLines(window_->form().RichEdit3);
        QCOMPARE(resultText(), lines.join('\n'));
    }

    // setCurrentText on the editable precision box goes through the same change handling as
    // typing, so an invalid precision puts its notice in the status bar here too.
    void setInputs(const QString& a, const QString& b, const QString& x, const QString& p) {
        window_->matrixABox()->setPlainText(a);
        window_->matrixBBox()->setPlainText(b);
        window_->coefficientBox()->setText(x);
        window_->precisionBox()->setCurrentText(p);
    }

    // Writes A and B to files, runs the batch tool with the same x, precision and command list,
    // and returns its stdout split into lines and its trimmed stderr. If a file cannot be opened
    // or the tool does not finish within 60 s, an empty CliRun comes back, with no lines and no
    // errors.
    CliRun runCli(const QString& a, const QString& b, const QString& x, const QString& p,
                  const QStringList& commands) {
        const QString fa = dir_->filePath("a.txt"), fb = dir_->filePath("b.txt");
        // Each text is written as UTF-8; the QFile closes when it leaves scope at the end of each
        // pass, before the tool reads the file.
        for (const auto& [file, text] : {std::pair{fa, a}, std::pair{fb, b}}) {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly)) return {};
            f.write(text.toUtf8());
        }
        QProcess cli;
        // The tool's path comes from the QUILLMARK_CLI macro; "--decimal-separator ." matches the
        // '.' that init() sets on the window's form, so both sides parse "2.5" the same way.
        cli.start(QStringLiteral(QUILLMARK_CLI),
                  QStringList{"--a", fa, "--b", fb, "--x", x, "--precision", p,
                              "--decimal-separator", "."} +
                      commands);
        if (!cli.waitForFinished(60000)) return {};
        CliRun run;
        QString out = QString::fromUtf8(cli.readAllStandardOutput());
        // Dropping the final newline keeps split from adding an empty last element: "A=\n1\n"
        // becomes "A=\n1", which splits to {"A=", "1"}.
        if (out.endsWith('\n')) out.chop(1);
        if (!out.isEmpty() || cli.exitCode() != 0) run.lines = out.split('\n');
        // Splitting an empty string gives one empty element, so when there is no output at all the
        // list is cleared to match an empty Result box.
        if (out.isEmpty()) run.lines.clear();
        run.errors = QString::fromUtf8(cli.readAllStandardError()).trimmed();
        return run;
    }

    // Runs `check` when the next modal dialog opens, then closes it.
    void onNextDialog(std::function<void(QWidget*)> check) {
        dialogExpected_ = true;
        // Parented to the test object and polling every 10 ms. A modal dialog runs its own event
        // loop, so this timer still fires while the code that opened the dialog is blocked in it.
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [this, poll, check] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            // Stopped and deleted as soon as one dialog is seen, so each onNextDialog call handles
            // exactly one dialog.
            poll->stop();
            poll->deleteLater();
            check(modal);
            // Cleared only after check has run, so the watchdog does not close the dialog while
            // check is still reading it.
            dialogExpected_ = false;
        });
        poll->start();
    }

  private slots:
    void init() {
        // A new folder for each test, so files written by an earlier test never meet a later one.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        dataDir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dataDir_->isValid());
        // This must come before the window is constructed below, since the window takes its data
        // folder from this variable when it is built.
        qputenv("QUILLMARK_DATA_DIR", QFile::encodeName(dataDir_->path()));
        errors_.clear();
        opened_.clear();
        unexpectedDialogs_.clear();
        dialogExpected_ = false;
        savePath_.reset();
        window_ = std::make_unique<MainWindow>();
        // Matches the "--decimal-separator ." passed to the batch tool, so both parse numbers
        // alike.
        window_->form().DecimalSeparator = '.';
        // Errors are collected into errors_ instead of shown in a message box, so tests can
        // compare them with the batch tool's stderr.
        window_->setErrorPresenter([this](const QString& m) { errors_ << m; });
        // Returning true reports the address as opened; the address is only recorded.
        window_->setUrlOpener([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
        window_->setSavePathChooser([this] { return savePath_; });
        // Watchdog: a modal dialog nobody expects fails the test (and is closed, so the
        // test does not hang).
        watchdog_.setInterval(50);
        // Every 50 ms, any modal dialog that no test expects is recorded and closed. Closing it
        // ends its event loop, so a test that opened it by mistake does not hang.
        connect(&watchdog_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || dialogExpected_) return;
            unexpectedDialogs_ << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        watchdog_.start();
        // The window is shown and made active before each test, because key shortcuts and focus
        // only reach an active window.
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() {
        // Stopped first so the watchdog does not fire while the window is being destroyed.
        watchdog_.stop();
        // init() connects a new lambda each time; without this disconnect, the connections would
        // pile up across tests on the same timer.
        disconnect(&watchdog_, nullptr, this, nullptr);
        // The window is destroyed before the checks, so a run still going is ended and any cursor
        // it set is taken back before the override cursor is tested.
        window_.reset();
        QVERIFY2(unexpectedDialogs_.isEmpty(), qPrintable(unexpectedDialogs_.join(", ")));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // ---- start state and layout ----

    void startState() {
        // The defaults checked below are the ones other tests rely on: identity 3×3 in A and B, x
        // = 1 and precision "3".
        QCOMPARE(window_->windowTitle(), QStringLiteral("Quillmark"));
        QCOMPARE(window_->matrixABox()->toPlainText(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
        QCOMPARE(window_->matrixBBox()->toPlainText(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
        QCOMPARE(window_->coefficientBox()->text(), QStringLiteral("1"));
        QCOMPARE(window_->precisionBox()->currentText(), QStringLiteral("3"));
        QStringList items;
        for (int i = 0; i < window_->precisionBox()->count(); ++i)
            items << window_->precisionBox()->itemText(i);
        // The list ends in "e" after the digits 1 to 8; precisionBox_data shows "e" giving a scale
        // of 0.
        QCOMPARE(items, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "e"}));
        QVERIFY(window_->precisionBox()->isEditable());
        QVERIFY(resultText().isEmpty());
        QVERIFY(window_->form().RichEdit3.empty());
        QVERIFY(window_->resultBox()->isReadOnly());
        QVERIFY(!window_->matrixABox()->isReadOnly());
        for (QPlainTextEdit* box : {window_->matrixABox(), window_->matrixBBox()})
            QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
        for (QAbstractScrollArea* box : std::initializer_list<QAbstractScrollArea*>{
                 window_->matrixABox(), window_->matrixBBox(), window_->resultBox()}) {
            QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
        QVERIFY(errors_.isEmpty());
    }

    // Geometries are in each widget's parent, so the group boxes are placed in their panel and the
    // edits in their group box.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");  // in its parent
        QTest::newRow("Matrix(A)") << "MatrixAGroup" << QRect(0, 0, 209, 217);
        QTest::newRow("RichEdit1") << "RichEdit1" << QRect(8, 24, 193, 185);
        QTest::newRow("Matrix(B)") << "MatrixBGroup" << QRect(0, 217, 209, 224);
        QTest::newRow("RichEdit2") << "RichEdit2" << QRect(8, 32, 193, 177);
        QTest::newRow("Coefficient(x)") << "CoefficientGroup" << QRect(0, 441, 105, 65);
        QTest::newRow("Edit1") << "Edit1" << QRect(12, 28, 81, 24);
        QTest::newRow("Precision") << "PrecisionGroup" << QRect(104, 441, 105, 65);
        QTest::newRow("ComboBox1") << "ComboBox1" << QRect(12, 28, 81, 24);
        QTest::newRow("Calculate") << "CalculateGroup" << QRect(209, 0, 223, 506);
        QTest::newRow("Result") << "ResultGroup" << QRect(0, 0, 337, 506);
        QTest::newRow("RichEdit3") << "RichEdit3" << QRect(8, 24, 321, 473);
    }

    // Widgets are found by object name, so renaming one breaks this test as well as the layout
    // row.
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        const auto* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->geometry(), geometry);
    }

    // The panels begin below the menu bar and tool bar, 20 + 25 = 45, which is the value checked
    // for inWindow.top().
    void panelsFillTheClientArea() {
        // Menu bar 20, tool bar 25, panels 506; the right panel ends at the right edge.
        QCOMPARE(window_->menuBar()->height(), 20);
        const auto* bar = window_->findChild<QToolBar*>("toolBar");
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->height(), 25);
        const QWidget* result = window_->findChild<QWidget*>("ResultGroup");
        const QRect inWindow(result->mapTo(window_.get(), QPoint(0, 0)), result->size());
        // QRect::right() is left + width − 1, so a panel that reaches the edge ends at
        // kClientWidth − 1.
        QCOMPARE(inWindow.right(), MainWindow::kClientWidth - 1);
        // The Result panel ends just above the status bar, whose own rectangle is checked next.
        QCOMPARE(inWindow.bottom(), MainWindow::kClientHeight - 1 - MainWindow::kStatusBarHeight);
        QCOMPARE(window_->statusBar()->geometry(),
                 QRect(0, MainWindow::kClientHeight - MainWindow::kStatusBarHeight,
                       MainWindow::kClientWidth, MainWindow::kStatusBarHeight));
        QCOMPARE(inWindow.top(), 45);
    }

    // The group boxes use 13 px Arial while the Calculate group uses 11 px with a dark red title.
    void fonts() {
        for (const char* name : {"MatrixAGroup", "MatrixBGroup", "CoefficientGroup",
                                 "PrecisionGroup", "ResultGroup"}) {
            const QFont f = window_->findChild<QWidget*>(name)->font();
            QCOMPARE(f.pixelSize(), 13);
            QCOMPARE(f.families().value(0), QStringLiteral("Arial"));
        }
        const auto* calculate = window_->findChild<QWidget*>("CalculateGroup");
        QCOMPARE(calculate->font().pixelSize(), 11);
        QCOMPARE(calculate->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));
        // The Result box's cells line up only in a fixed-width face.
        QVERIFY(QFontInfo(window_->resultBox()->font()).fixedPitch());
        QCOMPARE(window_->resultBox()->font().pixelSize(), 13);
        QCOMPARE(window_->matrixABox()->font().pixelSize(), 13);
    }

    // Minimum and maximum size are both equal to the designed size, so the resize and
    // showMaximized calls below must leave it unchanged.
    void sizeIsFixed() {
        const QSize designed(MainWindow::kClientWidth, MainWindow::kClientHeight);
        QCOMPARE(window_->size(), designed);
        QCOMPARE(window_->minimumSize(), designed);
        QCOMPARE(window_->maximumSize(), designed);
        // The maximize button is hidden while minimizing stays allowed.
        QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
        window_->resize(1000, 800);
        QApplication::processEvents();
        QCOMPARE(window_->size(), designed);
        window_->showMaximized();
        QApplication::processEvents();
        QCOMPARE(window_->size(), designed);
    }

    // ---- the command buttons ----

    void commandButtons() {
        // Other tests count on this number: 44 commands, 43 of them with pictures, and 43 steps in
        // the automatic run's progress.
        QCOMPARE(AllCommands().size(), std::size_t{44});
        QSet<QString> objectNames;
        for (const CommandInfo& command : AllCommands()) {
            const QToolButton* button = window_->commandButton(command.name);
            QVERIFY2(button != nullptr, command.button.data());
            QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("CalculateGroup"));
            // Buttons sit on a 72 px by 32 px grid starting at (8, 24). For AuTo, column 2 and row
            // 13 give (8 + 144, 24 + 416) = (152, 440), and its row span of 2 gives a height of 25
            // + 32 = 57.
            const QRect expected(8 + 72 * command.column, 24 + 32 * command.row, 65,
                                 command.rowSpan == 2 ? 57 : 25);
            QCOMPARE(button->geometry(), expected);
            // Only AuTo adds its shortcut to the tooltip; the other tooltips are the hint alone.
            QCOMPARE(button->toolTip(), command.name == "AuTo"
                                            ? FromView(command.hint) + " (Ctrl+Return)"
                                            : FromView(command.hint));
            QCOMPARE(button->accessibleName(), FromView(command.accessibleName));
            // simplified() squeezes runs of whitespace and trims the ends, so a hint written over
            // several lines becomes one line.
            QCOMPARE(button->accessibleDescription(), FromView(command.hint).simplified());
            if (command.name == "AuTo") {
                QCOMPARE(button->text(), QStringLiteral("AuTo"));
                QVERIFY(button->icon().isNull());
            } else {
                QVERIFY2(!button->icon().isNull(), command.button.data());
            }
            objectNames << button->objectName();
        }
        // 44 distinct object names means no two buttons share a name that findChild could confuse.
        QCOMPARE(objectNames.size(), 44);
        // Each button runs a handler of its own.
        for (std::size_t i = 0; i < AllCommands().size(); ++i)
            for (std::size_t j = i + 1; j < AllCommands().size(); ++j)
                QVERIFY(AllCommands()[i].handler != AllCommands()[j].handler);
        // The "AuTo" button covers rows 13 and 14 of the right column.
        QCOMPARE(window_->commandButton("AuTo")->geometry(), QRect(152, 440, 65, 57));
    }

    // Each row asks for the icon at a different device pixel ratio, including the fractional 1.5.
    void pictures_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("96 dpi") << 1.0;
        QTest::newRow("high DPI x2") << 2.0;
        QTest::newRow("x1.5") << 1.5;
    }

    // Every picture is different from every other (no two commands share a picture), and
    // is painted at the device resolution, not scaled up.
    void pictures() {
        QFETCH(qreal, ratio);
        QHash<QByteArray, QString> seen;
        for (const CommandInfo& command : AllCommands()) {
            const QToolButton* button = window_->commandButton(command.name);
            // Only AuTo has no icon (commandButtons checks this), so 43 pictures are compared.
            if (button->icon().isNull()) continue;
            // Requesting the pixmap at the given ratio must give it at full device size, for
            // example 1.5 × its size in pixels, rather than a smaller picture scaled up.
            const QPixmap pm = button->icon().pixmap(button->iconSize(), ratio);
            QCOMPARE(pm.size(), button->iconSize() * ratio);
            // Converting to one pixel format first means two pictures that look the same have the
            // same raw bytes, whatever format each was painted in.
            QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
            // The raw pixel bytes serve as the hash key, so two commands whose pictures are
            // identical pixel for pixel meet on the same key.
            const QByteArray bits(reinterpret_cast<const char*>(image.constBits()),
                                  image.sizeInBytes());
            QVERIFY2(!seen.contains(bits),
                     qPrintable(FromView(command.name) + " looks like " + seen.value(bits)));
            seen.insert(bits, FromView(command.name));
        }
        QCOMPARE(seen.size(), 43);
    }

    // Four input sets times 44 commands give 176 rows; "bad field" has a non-number in A, so
    // errors are compared as well.
    void clickMatchesBatchTool_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("precision");
        struct Inputs {
            const char* tag;
            const char* a;
            const char* b;
            const char* x;
            const char* precision;
        };
        const Inputs sets[] = {
            {"identity", "1 0 0\n0 1 0\n0 0 1", "1 0 0\n0 1 0\n0 0 1", "1", "3"},
            {"square", "4 -2 1\n3 6 -4\n2 1 8", "2 1 0\n1 3 1\n0 1 4\n", "2.5", "4"},
            {"shapes", "1 2 3\n4 5 6", "0 1 2\n1 0 1\n2 1 0", "-1", "e"},
            {"bad field", "1 2\n3 x", "1 0\n0 0", "3", "2"},
        };
        // Row tags join the set name and command, such as "square inv(A)", so a failure names
        // both.
        for (const Inputs& in : sets)
            for (const CommandInfo& command : AllCommands())
                QTest::addRow("%s %s", in.tag, command.name.data())
                    << FromView(command.name) << in.a << in.b << in.x << in.precision;
    }

    // A click gives the Result lines and the error that the batch tool gives for the
    // same inputs and command.
    void clickMatchesBatchTool() {
        QFETCH(QString, command);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, x);
        QFETCH(QString, precision);
        setInputs(a, b, x, precision);
        QVERIFY(errors_.isEmpty());
        clickCommand(command.toStdString());
        // The batch tool runs after the click; the window's Result lines and its collected errors,
        // joined by '\n', must match the tool's stdout lines and stderr.
        const CliRun cli = runCli(a, b, x, precision, {command});
        QCOMPARE(FormLines(window_->form().RichEdit3), cli.lines);
        verifyResultWidgetMirrorsForm();
        QCOMPARE(errors_.join('\n'), cli.errors);
    }

    // A session of clicks and clears: the widget keeps mirroring the form, and the whole
    // box is what the batch tool gives for the same sequence.
    void sessionMatchesBatchTool() {
        // The same inputs go to the window and the batch tool, so their results can be compared.
        const QString a = "2 1\n1 3", b = "1 2\n3 4";
        setInputs(a, b, "2", "3");
        // "Clear" is a menu action in the window but a plain entry in the tool's command list, so
        // the same list drives both sides.
        const QStringList session{"A", "inv(A)", "A*B", "Clear", "B", "Det(B)", "A+B"};
        for (const QString& step : session) {
            // Clear goes through the action because there is no command button of that name.
            if (step == "Clear")
                window_->clearAction()->trigger();
            else
                clickCommand(step.toStdString());
            verifyResultWidgetMirrorsForm();
        }
        const CliRun cli = runCli(a, b, "2", "3", session);
        QCOMPARE(FormLines(window_->form().RichEdit3), cli.lines);
        QCOMPARE(errors_.join('\n'), cli.errors);
    }

    // The automatic run empties the box first: what was there before goes, and a second
    // run replaces the first one's output (the widget keeps mirroring the form).
    void automaticRunReplacesTheResultBox() {
        // A is 3×3 and B is 2×2, so commands that need matching shapes report errors, and the
        // comparison covers those errors too.
        const QString a = "2 1 0\n1 3 1\n0 1 4", b = "1 2\n3 4";
        setInputs(a, b, "2", "3");
        // A line from B is put in first, so the check that the text starts with "A=" shows the
        // automatic run emptied the box.
        clickCommand("B");
        clickCommand("AuTo");
        verifyResultWidgetMirrorsForm();
        QVERIFY(resultText().startsWith("A=\n"));
        clickCommand("AuTo");
        verifyResultWidgetMirrorsForm();
        QVERIFY(resultText().startsWith("A=\n"));
        const CliRun cli = runCli(a, b, "2", "3", {"B", "AuTo", "AuTo"});
        QCOMPARE(FormLines(window_->form().RichEdit3), cli.lines);
        QCOMPARE(errors_.join('\n'), cli.errors);
    }

    // After an error the lines appended so far stay, and the next command's lines follow.
    void errorKeepsLinesAppendedSoFar() {
        // A is valid and B has the field 'x', so only the B click fails, once, while the A clicks
        // before and after it still add their lines.
        setInputs("1 2\n3 4", "1 x", "1", "3");
        clickCommand("A");
        clickCommand("B");
        clickCommand("A");
        // Exactly one error, from B; the second A is not blocked by it.
        QCOMPARE(errors_, QStringList{"'x' is not a valid floating point value."});
        verifyResultWidgetMirrorsForm();
        const CliRun cli = runCli("1 2\n3 4", "1 x", "1", "3", {"A", "B", "A"});
        QCOMPARE(FormLines(window_->form().RichEdit3), cli.lines);
    }

    // A click adds its lines at the end of the Result box: the text before stays, the caret
    // goes to the new end and the view scrolls down to it.
    void newLinesGoAtTheEnd() {
        // Only A matters here; the value 10 keeps the 3×3 matrix invertible, which plain A
        // ignores.
        setInputs("1 2 3\n4 5 6\n7 8 10", "1", "1", "3");
        // Twelve blocks make the text taller than the box, which the scroll bar check at maximum >
        // 0 relies on.
        for (int i = 0; i < 12; ++i) clickCommand("A");
        ResultView* r = window_->resultBox();
        const QString before = r->toPlainText();
        const std::size_t lines = r->lineCount();
        r->setCursorPosition({0, 1});
        clickCommand("A");
        QVERIFY(r->lineCount() > lines);
        QVERIFY(r->toPlainText().startsWith(before));
        const std::size_t last = r->lineCount() - 1;
        // The position is (line, column), so the end is the last line at its full length.
        QVERIFY((r->cursorPosition() == ResultView::Position{last, r->lineLength(last)}));
        QVERIFY(r->verticalScrollBar()->maximum() > 0);
        QCOMPARE(r->verticalScrollBar()->value(), r->verticalScrollBar()->maximum());
        verifyResultWidgetMirrorsForm();
    }

    // ---- errors ----

    void errorShowsStopMessageBox() {
        // Unsetting the hook on the old window does not matter much, because the window is
        // destroyed on the next line; the new window gets no presenter and so uses its default
        // message box.
        window_->setErrorPresenter({});  // the real message box
        window_ = nullptr;               // (rebuilt below with the default presenter)
        window_ = std::make_unique<MainWindow>();
        window_->form().DecimalSeparator = '.';
        window_->show();
        // The second row's "4y" is not a number, which gives the error text checked below.
        window_->matrixABox()->setPlainText("1 2\n3 4y");
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // The handler must be in place before the click, since the message box blocks clickCommand
        // until it is closed; the polling timer runs inside the box's event loop.
        onNextDialog([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = box->standardButtons();
            // Clicking Ok ends the modal loop, so the click returns and clickCommand can see the
            // run end.
            box->button(QMessageBox::Ok)->click();
        });
        clickCommand("A");
        QCOMPARE(text, QStringLiteral("'4y' is not a valid floating point value."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(title, QStringLiteral("Quillmark"));
        // The label line "A" was appended before the conversion failed and stays in the box.
        QCOMPARE(FormLines(window_->form().RichEdit3), QStringList{"A"});
        verifyResultWidgetMirrorsForm();
    }

    // The scale is 10 to the power of the digit: "5" gives 100000 and "1" gives 10, "e" gives 0
    // and a typed "0" gives 10^0 = 1. Rejected text leaves the starting scale of 1000, from "3".
    void precisionBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<double>("scale");  // PrecisionScale afterwards
        QTest::newRow("item 5") << "5"
                                << "" << 100000.0;
        QTest::newRow("item 1") << "1"
                                << "" << 10.0;
        QTest::newRow("item e") << "e"
                                << "" << 0.0;
        QTest::newRow("typed 0") << "0"
                                 << "" << 1.0;
        // Only the lower-case "e" is a list item; "E" is rejected like any other non-number.
        QTest::newRow("upper-case E") << "E"
                                      << "'E' is not a valid floating point value." << 1000.0;
        QTest::newRow("emptied") << ""
                                 << "'' is not a valid floating point value." << 1000.0;
        QTest::newRow("words") << "two"
                               << "'two' is not a valid floating point value." << 1000.0;
    }

    // A bad precision gives a status bar notice, not a message box, so errors_ must stay empty in
    // every row.
    void precisionBox() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(double, scale);
        window_->precisionBox()->setCurrentText(text);
        QVERIFY(errors_.isEmpty());  // no message box while typing
        if (error.isEmpty()) {
            // A valid value leaves either no notice or one that is not about the precision.
            QVERIFY(window_->notice().isEmpty() || !window_->notice().startsWith("Precision"));
        } else {
            // The message text is the one the batch tool reports, in the status bar.
            QVERIFY2(window_->notice().startsWith("Precision: " + error),
                     qPrintable(window_->notice()));
        }
        QCOMPARE(static_cast<double>(window_->form().PrecisionScale), scale);
    }

    // Every keystroke is a change: typing "12" over "3" sets 10 and then 10^12; deleting
    // the text reports the empty text.
    void precisionBoxFiresOnEveryKeystroke() {
        // Keys go to the combo box's line edit, the widget that takes typing.
        QLineEdit* edit = window_->precisionBox()->lineEdit();
        edit->selectAll();
        // Backspace on the selected "3" empties the box; the notice says the old precision 3
        // stays, and the scale stays 1000.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(errors_.isEmpty());
        QCOMPARE(window_->notice(), QStringLiteral("Precision: '' is not a valid floating point "
                                                   "value. The precision stays 3."));
        QCOMPARE(static_cast<double>(window_->form().PrecisionScale), 1000.0);
        // Each key is handled at once: "1" sets 10 and clears the notice, and "12" then sets
        // 10^12.
        QTest::keyClick(edit, Qt::Key_1);
        QCOMPARE(static_cast<double>(window_->form().PrecisionScale), 10.0);
        QVERIFY(window_->notice().isEmpty());
        QTest::keyClick(edit, Qt::Key_2);
        QCOMPARE(static_cast<double>(window_->form().PrecisionScale), 1e12);
        QVERIFY(errors_.isEmpty());
        QCOMPARE(window_->precisionBox()->currentText(), QStringLiteral("12"));
    }

    // ---- menus, shortcuts, tool bar ----

    void mainMenu() {
        QStringList menus;
        // Top-level menus are the menu bar's actions; '&' is removed so "&File" reads "File".
        for (QAction* a : window_->menuBar()->actions()) menus << QString(a->text()).remove('&');
        QCOMPARE(menus, QStringList({"File", "Help"}));
        QCOMPARE(MenuItems(window_->menuBar()->actions()[0]->menu()),
                 QStringList({"Open into A…", "Open into B…", "-", "Save…", "Clear", "Reset", "-",
                              "Exit"}));
        QCOMPARE(MenuItems(window_->menuBar()->actions()[1]->menu()),
                 QStringList({"Manual", "Homepage", "-", "About Quillmark"}));
        QCOMPARE(window_->saveAction()->shortcut(), QKeySequence("Ctrl+S"));
        QCOMPARE(window_->clearAction()->shortcut(), QKeySequence(Qt::Key_F8));
        QCOMPARE(window_->exitAction()->shortcut(), QKeySequence(Qt::Key_Escape));
        // Esc is the primary shortcut and Ctrl+Q a second one; shortcut() returns only the first.
        QCOMPARE(window_->exitAction()->shortcuts(),
                 QList<QKeySequence>({QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+Q")}));
        QCOMPARE(window_->exitAction()->toolTip(), QStringLiteral("Exit (Esc, Ctrl+Q)"));
        QCOMPARE(window_->autoRunAction()->shortcut(), QKeySequence("Ctrl+Return"));
        QCOMPARE(window_->manualAction()->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(window_->homepageAction()->shortcut().isEmpty());
        QVERIFY(window_->resetAction()->shortcut().isEmpty());
    }

    void f8ClearsOnlyTheResultBox() {
        // The box has lines before F8, so the empty box afterwards shows F8 cleared it.
        clickCommand("A");
        QVERIFY(!resultText().isEmpty());
        window_->matrixABox()->setFocus();
        // F8 is pressed while matrix A has focus, so the clear works from an edit box and leaves
        // the edit boxes' text alone.
        QTest::keyClick(window_->matrixABox(), Qt::Key_F8);
        QVERIFY(resultText().isEmpty());
        QVERIFY(window_->form().RichEdit3.empty());
        QCOMPARE(window_->matrixABox()->toPlainText(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
        QCOMPARE(window_->matrixBBox()->toPlainText(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
        // Lines after a clear start the box afresh.
        clickCommand("B");
        // section(...) takes the first line, which must be "B=" because the clear left nothing
        // before it.
        QCOMPARE(resultText().section('\n', 0, 0), QStringLiteral("B="));
        verifyResultWidgetMirrorsForm();
    }

    void escClosesTheWindow() {
        window_->matrixBBox()->setFocus();
        // The key goes to matrix B's box, so Esc reaches the window's Exit shortcut from inside an
        // edit box.
        QTest::keyClick(window_->matrixBBox(), Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
    }

    void helpOpensManualAndHomepage() {
        // F1 opens the manual as a local file URL.
        QTest::keyClick(window_->matrixABox(), Qt::Key_F1);
        QCOMPARE(opened_.size(), 1);
        QVERIFY(opened_[0].isLocalFile());
        QCOMPARE(opened_[0].toLocalFile(), window_->manualPath());
        QVERIFY(window_->manualPath().endsWith(QStringLiteral("/manual.html")));

        // The menu action and the tool-bar button each open the home page, making three openings
        // with F1's.
        window_->homepageAction()->trigger();
        auto* tool = window_->findChild<QToolButton*>("toolHomepage");
        QVERIFY(tool != nullptr);
        tool->click();
        QCOMPARE(opened_.size(), 3);
        // Without a home page of the project's own, Homepage opens the manual's About.
        QUrl homepage = QUrl::fromLocalFile(window_->manualPath());
        homepage.setFragment("about");
        // When homePage() returns an address, both openings must be that address; otherwise they
        // are the manual with the fragment "#about".
        if (!MainWindow::homePage().isEmpty()) homepage = QUrl(MainWindow::homePage());
        QCOMPARE(opened_[1], homepage);
        QCOMPARE(opened_[2], homepage);
        QVERIFY(errors_.isEmpty());
    }

    void toolBar() {
        for (const char* name : {"toolClear", "toolHomepage"}) {
            auto* button = window_->findChild<QToolButton*>(name);
            QVERIFY(button != nullptr);
            // Each tool-bar button is 25 × 25, the same as the tool bar's height checked in
            // panelsFillTheClientArea.
            QCOMPARE(button->size(), QSize(25, 25));
            QVERIFY(button->autoRaise());
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(window_->findChild<QToolButton*>("toolClear")->toolTip(), "Clear (F8)");
        QCOMPARE(window_->findChild<QToolButton*>("toolHomepage")->toolTip(), "Homepage");
        // Something is put in the box first so the tool-bar Clear has something to empty.
        clickCommand("A");
        window_->findChild<QToolButton*>("toolClear")->click();
        QVERIFY(resultText().isEmpty());
        QVERIFY(window_->form().RichEdit3.empty());
    }

    // ---- pop-up menus and the clipboard ----

    void popupMenus_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("pasteEnabled");
        QTest::newRow("A") << "RichEdit1" << QStringList{"Copy", "Paste", "-", "Clear"} << true;
        QTest::newRow("B") << "RichEdit2" << QStringList{"Copy", "Paste", "-", "Clear"} << true;
        // Paste is shown but disabled in the read-only Result box, which also has Save and "Copy
        // Result As".
        QTest::newRow("Result") << "RichEdit3"
                                << QStringList{"Copy", "Copy Result As", "Paste", "-", "Save",
                                               "-",    "Clear"}
                                << false;
    }

    void popupMenus() {
        QFETCH(QString, box);
        QFETCH(QStringList, items);
        QFETCH(bool, pasteEnabled);
        // All three boxes are found as QAbstractScrollArea, which fits both the plain text edits
        // and the Result view.
        auto* edit = window_->findChild<QAbstractScrollArea*>(box);
        QMenu* menu = window_->boxMenu(edit);
        QVERIFY(menu != nullptr);
        QCOMPARE(MenuItems(menu), items);
        // MenuItem returns nullptr when there is no such item; every row's list includes "Paste",
        // so the call is reached only when it exists.
        QCOMPARE(MenuItem(menu, "Paste")->isEnabled(), pasteEnabled);
        // The right mouse button opens it.
        QCOMPARE(edit->contextMenuPolicy(), Qt::CustomContextMenu);
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        // The signal is emitted directly instead of a real right click; aboutToShow proves the
        // window's menu answers it.
        emit edit->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(shown.count(), 1);
        // Closes the menu that was just opened so it does not remain into the next test.
        menu->close();
    }

    void popupClearEmptiesOnlyItsBox_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("A") << "RichEdit1";
        QTest::newRow("B") << "RichEdit2";
        QTest::newRow("Result") << "RichEdit3";
    }

    void popupClearEmptiesOnlyItsBox() {
        QFETCH(QString, box);
        // Running a command first makes the Result box hold text, so emptying it is seen.
        clickCommand("A");
        QMap<QString, QString> before;
        auto text = [&](const QString& name) {
            // The Result box is read through resultBox() while the two matrix boxes are found by
            // name as QPlainTextEdit.
            if (name == QLatin1String("RichEdit3")) return window_->resultBox()->toPlainText();
            return window_->findChild<QPlainTextEdit*>(name)->toPlainText();
        };
        for (const char* name : {"RichEdit1", "RichEdit2", "RichEdit3"}) before[name] = text(name);
        auto* edit = window_->findChild<QAbstractScrollArea*>(box);
        MenuItem(window_->boxMenu(edit), "Clear")->trigger();
        for (const char* name : {"RichEdit1", "RichEdit2", "RichEdit3"}) {
            const QString now = text(name);
            // Only the box whose menu was used is empty; the other two keep the text they had
            // before.
            QCOMPARE(now, name == box ? QString() : before[name]);
        }
        // Clearing the Result box from its menu must also empty the form's lines.
        verifyResultWidgetMirrorsForm();  // the Result box's Clear empties the form's too
    }

    void clipboardCopyAndPaste() {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText("unchanged");
        QPlainTextEdit* a = window_->matrixABox();
        QPlainTextEdit* b = window_->matrixBBox();
        // Copy with no selection copies nothing.
        a->moveCursor(QTextCursor::End);
        MenuItem(window_->boxMenu(a), "Copy")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("unchanged"));
        // Copy the whole of A, paste it over B's selected first line.
        a->selectAll();
        MenuItem(window_->boxMenu(a), "Copy")->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
        clipboard->setText("7 8 9");
        // The cursor starts at the beginning; moving to the end of the block with KeepAnchor
        // selects B's first line "1 0 0", which the paste replaces.
        QTextCursor first(b->document());
        first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        b->setTextCursor(first);
        MenuItem(window_->boxMenu(b), "Paste")->trigger();
        QCOMPARE(b->toPlainText(), QStringLiteral("7 8 9\n0 1 0\n0 0 1"));
        // Copy from the Result box; pasting into it is refused.
        clickCommand("B");
        ResultView* r = window_->resultBox();
        r->selectAll();
        MenuItem(window_->boxMenu(r), "Copy")->trigger();
        QCOMPARE(clipboard->text(), resultText());
        const QString result = resultText();
        QAction* paste = MenuItem(window_->boxMenu(r), "Paste");
        QVERIFY(!paste->isEnabled());
        // Triggering the disabled action by hand must still change nothing.
        paste->trigger();
        QTest::keyClick(r, Qt::Key_V, Qt::ControlModifier);  // and the key does nothing
        QCOMPARE(resultText(), result);
        verifyResultWidgetMirrorsForm();
    }

    // ---- saving ----

    void saveWritesCrLfLines() {
        clickCommand("A");
        clickCommand("B");
        // The ".rtf" name shows that the contents are plain lines whatever extension is chosen.
        const QString path = dir_->filePath("result.rtf");  // plain text whatever the type
        {
            QFile old(path);  // an existing file is replaced
            QVERIFY(old.open(QIODevice::WriteOnly));
            // 5000 bytes, more than the result, so a file that was only overwritten and not
            // truncated would keep a tail of 'z' after the expected bytes.
            old.write(QByteArray(5000, 'z'));
        }
        savePath_ = path;
        MenuItem(window_->boxMenu(window_->resultBox()), "Save")->trigger();
        QVERIFY(errors_.isEmpty());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QByteArray expected;
        // Every line ends in CR LF, the last one included.
        for (const auto& line : window_->form().RichEdit3)
            expected += QByteArray::fromStdString(line) + "\r\n";
        QCOMPARE(saved.readAll(), expected);
        QVERIFY(expected.startsWith("A=\r\n"));
    }

    void saveCancelledWritesNothing() {
        clickCommand("A");
        // With no path the chooser returns nothing, which acts as a cancelled dialog.
        savePath_.reset();
        window_->saveResult();
        QVERIFY(errors_.isEmpty());
        // dir_ holds nothing in this test, so an empty folder shows that no file was written.
        QVERIFY(QDir(dir_->path()).isEmpty());
    }

    void saveFailureIsReported() {
        clickCommand("A");
        const QString before = resultText();
        // The folder does not exist, so the file cannot be created and the error names the full
        // path.
        const QString path = dir_->filePath("no-such-folder/result.txt");
        savePath_ = path;
        window_->saveResult();
        QCOMPARE(errors_,
                 QStringList{"Cannot create file \"" + path + "\". No such file or directory."});
        // A failed save leaves the Result box unchanged.
        QCOMPARE(resultText(), before);
    }

    void saveDialogOffersTheThreeTypes() {
        // The new window has no save-path chooser set, so saveResult opens the real file dialog;
        // assigning it destroys the window built by init().
        window_ = std::make_unique<MainWindow>();  // with its own dialog
        window_->setErrorPresenter([this](const QString& m) { errors_ << m; });
        window_->show();
        QStringList filters;
        QString suffix;
        bool confirms = false;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        onNextDialog([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            mode = dialog->acceptMode();
            // Overwrite confirmation is on unless the DontConfirmOverwrite option is set.
            confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // Rejecting acts as Cancel, so nothing is saved and no error is expected.
            dialog->reject();
        });
        window_->saveResult();
        QCOMPARE(filters, QStringList({"Text File(*.txt)", "Rtf File(*.rtf)", "All File(*.*)"}));
        QCOMPARE(suffix, QStringLiteral("txt"));
        QCOMPARE(mode, QFileDialog::AcceptSave);
        QVERIFY(confirms);
        QVERIFY(errors_.isEmpty());
    }

    // ---- the busy cursor ----

    // The automatic run shows the busy cursor while it runs and restores it however it
    // ends, here with a conversion error at its first command.
    void automaticRunRestoresCursor() {
        QList<bool> busyCalls;
        QList<int> shapes;
        // The window's own hook is kept and called first, so the busy cursor still works while
        // each call records the busy flag and the cursor shape at that moment (−1 when there is
        // none).
        auto windowHook = window_->form().OnBusyChanged;
        window_->form().OnBusyChanged = [&](bool busy) {
            windowHook(busy);
            busyCalls << busy;
            const QCursor* c = QApplication::overrideCursor();
            shapes << (c ? int(c->shape()) : -1);
        };
        // "q" in A fails at the automatic run's first command, so the run ends in an error after
        // showing "A".
        setInputs("1 q", "1", "1", "3");
        clickCommand("AuTo");
        QCOMPARE(errors_.size(), 1);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The order of busy calls is checked only if the run reported busy at all; the cursor must
        // be restored either way.
        if (!busyCalls.isEmpty()) {
            QCOMPARE(busyCalls.first(), true);
            QCOMPARE(shapes.first(), int(Qt::WaitCursor));
            QCOMPARE(FormLines(window_->form().RichEdit3), QStringList{"A"});
            verifyResultWidgetMirrorsForm();
        }
    }

    // A handler that turned busy and did not turn back (it ended in an error) still
    // leaves the normal cursor behind.
    void cursorRestoredAfterAnyHandler() {
        // The hook is called directly to set the wait cursor as a handler would, then the failing
        // command below must still leave no override cursor.
        window_->form().OnBusyChanged(true);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        window_->matrixABox()->setPlainText("z");
        clickCommand("A");
        QCOMPARE(errors_.size(), 1);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // ---- work off the window's thread: Stop, Esc, progress, closing ----

    // A square box of n rows of small integers.
    static QString SquareBox(int n) {
        QStringList rows;
        for (int i = 0; i < n; ++i) {
            QStringList cells;
            // Values lie in −9..9; for example i = 1, j = 2 gives (7 + 26) % 19 − 9 = 14 − 9 = 5.
            for (int j = 0; j < n; ++j) cells << QString::number((i * 7 + j * 13) % 19 - 9);
            rows << cells.join(' ');
        }
        return rows.join('\n');
    }

    // While a long command runs the inputs and the command buttons are off (a click is not
    // kept for later), Stop is on, and Esc stops the run without a message: the label line
    // stays, the window stays open and idle.
    void escStopsALongCommand() {
        // A is a quarter-turn rotation, so its powers cycle through four matrices with entries 0
        // and ±1; with x = 1e9 the run lasts until it is stopped.
        setInputs("0 -1\n1 0", "1", "1e9", "3");
        window_->commandButton("A^x")->click();
        QVERIFY(window_->isRunning());
        for (QWidget* w : std::initializer_list<QWidget*>{
                 window_->matrixABox(), window_->matrixBBox(), window_->coefficientBox(),
                 window_->precisionBox(), window_->commandButton("A"),
                 window_->commandButton("AuTo")})
            QVERIFY(!w->isEnabled());
        QVERIFY(window_->stopAction()->isEnabled());
        QVERIFY(!window_->clearAction()->isEnabled());
        // The click on the disabled button is ignored; qWait below gives it time to show up if it
        // were queued.
        window_->commandButton("A")->click();  // disabled: no effect now or later
        // The key is sent to the window itself, not an input, since the inputs are disabled while
        // the command runs.
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isRunning(), 2000);
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->statusText()->text(), QStringLiteral("Stopped"));
        // The label line, or nothing when the stop came before the command started.
        const QString shown = resultText();
        // The label line is "A^(1000000000)", or nothing when Esc came before the command started.
        QVERIFY2(shown == QStringLiteral("A^(1000000000)") || shown.isEmpty(), qPrintable(shown));
        QVERIFY(errors_.isEmpty());
        QVERIFY(!window_->stopAction()->isEnabled());
        QVERIFY(window_->commandButton("A")->isEnabled());
        QVERIFY(window_->matrixABox()->isEnabled());
        // 50 ms of event processing, after which an unchanged box shows the earlier disabled click
        // added nothing.
        QTest::qWait(50);
        QCOMPARE(resultText(), shown);  // the click on the disabled button was not kept
        verifyResultWidgetMirrorsForm();
    }

    // The automatic run shows its progress, and Stop keeps the blocks shown so far: they
    // are the start of the full run's text.
    void stopKeepsTheAutomaticRunSoFar() {
        // A is a cyclic permutation: its powers never repeat a predecessor nor overflow, so
        // A^x with x = 1e9 keeps the run busy until it is stopped.
        QStringList rows;
        for (int i = 0; i < 160; ++i) {
            QStringList cells;
            // Row i has its single 1 in column (i + 1) % 160, so row 159 has it in column 0; all
            // other entries are 0.
            for (int j = 0; j < 160; ++j) cells << ((j == (i + 1) % 160) ? "1" : "0");
            rows << cells.join(' ');
        }
        const QString a = rows.join('\n'), b = SquareBox(160);
        // The blocks before A*x do not depend on x: a finite run gives them.
        setInputs(a, b, "2", "3");
        // The x = 2 automatic run gives the reference text read on the next line.
        QVERIFY(window_->runHandler(&TForm1::SpeedButton49Click));
        const QString full = resultText();
        // The index of "\nA*x=" marks where the blocks that depend on x begin; everything before
        // it must match any run with these A and B.
        const qsizetype independent = full.indexOf(QStringLiteral("\nA*x="));
        QVERIFY(independent > 0);

        setInputs(a, b, "1e9", "3");
        clickAsync("AuTo");
        // The status text names a step out of 43, one for each command that has a picture.
        QTRY_VERIFY_WITH_TIMEOUT(window_->statusText()->text().contains(QStringLiteral(" of 43")),
                                 2000);
        // The wait goes on until more than three lines have arrived, so there are several newlines
        // to cut at.
        QTRY_VERIFY_WITH_TIMEOUT(window_->form().RichEdit3.size() > 3, 20000);
        window_->stopAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isRunning(), 5000);
        QCOMPARE(window_->statusText()->text(), QStringLiteral("Stopped"));
        QVERIFY(errors_.isEmpty());
        const QString part = resultText();
        // The last line may be cut off mid-block, so the text is cut at its last newline and never
        // past the x-independent part. Example: a last newline at 120 with independent at 500
        // keeps the first 120 characters.
        const QString kept = part.left(std::min(part.lastIndexOf('\n'), independent));
        QVERIFY(!kept.isEmpty());
        QVERIFY(full.startsWith(kept));
        verifyResultWidgetMirrorsForm();
    }

    // Closing the window while a command runs stops it and closes.
    void closingWhileBusyStopsTheWork() {
        setInputs("0 -1\n1 0", "1", "1e9", "3");
        clickAsync("A^x");
        QVERIFY(window_->isRunning());
        // close() returning true means the window accepted the close while busy; the run must then
        // be over.
        QVERIFY(window_->close());
        QVERIFY(!window_->isVisible());
        QVERIFY(!window_->isRunning());
    }

    // An error in a command run off the window's thread is reported as before, once the
    // window is idle again.
    void errorOfAWorkerIsReportedOnTheWindow() {
        // Building A from "1 q" fails, and that error must come back from the worker to the
        // window's presenter.
        setInputs("1 q\n2 3", "1", "1", "3");
        clickCommand("inv(A)");
        QCOMPARE(errors_, QStringList{"'q' is not a valid floating point value."});
        // Only the label line "inv(A)" stays, appended before the conversion failed.
        QCOMPARE(resultText(), QStringLiteral("inv(A)"));
        QCOMPARE(window_->statusText()->text(), QStringLiteral("Ended with an error"));
        QVERIFY(window_->commandButton("inv(A)")->isEnabled());
    }
};

// QTEST_MAIN builds the QApplication the window needs and runs every private slot, each wrapped in
// init() and cleanup(); the included moc file is needed because the class is declared in this
// .cpp.
QTEST_MAIN(WindowMainTest)
#include "window_main_test.moc"

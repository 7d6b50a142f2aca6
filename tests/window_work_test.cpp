// The work that survives closing, errors shown at their place, and Help, under
// QT_QPA_PLATFORM=offscreen: every way of closing saves the boxes, x, precision and Result
// for the next start; a missing, damaged or foreign file starts with the start contents and
// says so; Reset; a field that does not convert or a row that is too long is selected in its
// box with the message unchanged; About, Homepage and a desktop that cannot open a page.
#include <unistd.h>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <csignal>

#include "quit_signals.h"
#include "window_fixture.h"

namespace {

const QString kIdentity = QStringLiteral("1 0 0\n0 1 0\n0 0 1");

}  // namespace

class WindowWorkTest : public QObject {
    Q_OBJECT

  private:
    WindowFixture f_;

    MainWindow* w() const { return f_.window.get(); }

    // Some work in every box.
    void doSomeWork() {
        w()->matrixABox()->setPlainText("2 1\n1 3");
        w()->matrixBBox()->setPlainText("1 2 3\n4 5 6\n\n");
        w()->coefficientBox()->setText("2.5");
        w()->precisionBox()->setCurrentText("5");
        f_.click("inv(A)");
        f_.click("A*x");
        QVERIFY(f_.errors.isEmpty());
    }

    // Sends the process `signal` with the window's signal handling in place, as the program
    // installs it, and waits for the window to close.
    void closeBySignal(int signal) {
        int received = 0;
        const QuitSignals quit([&](int s) {
            received = s;
            w()->close();
        });
        QVERIFY(quit.active());
        QVERIFY(::kill(::getpid(), signal) == 0);
        QTRY_COMPARE(received, signal);
    }

    void verifyStartContents() {
        QCOMPARE(w()->matrixABox()->toPlainText(), kIdentity);
        QCOMPARE(w()->matrixBBox()->toPlainText(), kIdentity);
        QCOMPARE(w()->coefficientBox()->text(), QStringLiteral("1"));
        QCOMPARE(w()->precisionBox()->currentText(), QStringLiteral("3"));
        QCOMPARE(static_cast<double>(w()->form().PrecisionScale), 1000.0);
        QVERIFY(w()->resultBox()->toPlainText().isEmpty());
        QVERIFY(w()->form().RichEdit3.empty());
    }

    void writeWorkFile(const QByteArray& bytes) {
        QFile file(WorkStore().workFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

  private slots:
    void init() { f_.newDataDir(); }
    void cleanup() { f_.reset(); }

    // ---- keeping the work ----

    void closingSavesTheWork_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Ctrl+Q") << "Ctrl+Q";
        QTest::newRow("File Exit") << "Exit";
        QTest::newRow("window manager") << "close";
        QTest::newRow("logout") << "save";      // what commitDataRequest and aboutToQuit run
        QTest::newRow("SIGTERM") << "SIGTERM";  // a logout or shutdown that signals the process
        QTest::newRow("SIGHUP") << "SIGHUP";
    }

    void closingSavesTheWork() {
        QFETCH(QString, how);
        f_.makeWindow();
        QCOMPARE(w()->restoredFrom(), WorkStore::Load::Missing);
        QVERIFY(w()->notice().contains("start contents"));
        doSomeWork();
        const QString a = w()->matrixABox()->toPlainText();
        const QString b = w()->matrixBBox()->toPlainText();
        const Lines result = w()->form().RichEdit3;
        const QString shown = w()->resultBox()->toPlainText();
        if (how == "Esc")
            QTest::keyClick(w()->matrixABox(), Qt::Key_Escape);
        else if (how == "Ctrl+Q")
            QTest::keyClick(w()->matrixABox(), Qt::Key_Q, Qt::ControlModifier);
        else if (how == "Exit")
            w()->exitAction()->trigger();
        else if (how == "close")
            w()->close();
        else if (how.startsWith("SIG"))
            closeBySignal(how == "SIGTERM" ? SIGTERM : SIGHUP);
        else
            w()->saveWork();
        if (how != "save") QVERIFY(!w()->isVisible());
        f_.window.reset();

        f_.makeWindow();
        QCOMPARE(w()->restoredFrom(), WorkStore::Load::Restored);
        QVERIFY(w()->notice().isEmpty());
        QCOMPARE(w()->matrixABox()->toPlainText(), a);
        QCOMPARE(w()->matrixBBox()->toPlainText(), b);
        QCOMPARE(w()->coefficientBox()->text(), QStringLiteral("2.5"));
        QCOMPARE(w()->precisionBox()->currentText(), QStringLiteral("5"));
        QCOMPARE(static_cast<double>(w()->form().PrecisionScale), 100000.0);
        QCOMPARE(w()->form().RichEdit3, result);
        QCOMPARE(w()->resultBox()->toPlainText(), shown);
        // The next command goes on below the restored lines.
        f_.click("B");
        QCOMPARE(w()->resultBox()->toPlainText().left(shown.size()), shown);
        QVERIFY(f_.errors.isEmpty());
    }

    // A precision text that did not convert comes back as typed, marked, with the
    // precision that was in force.
    void unconvertedPrecisionComesBack() {
        f_.makeWindow();
        w()->precisionBox()->setCurrentText("7");
        w()->precisionBox()->setCurrentText("7x");
        QVERIFY(w()->notice().startsWith("Precision: '7x' is not a valid floating point value."));
        w()->close();
        f_.window.reset();
        f_.makeWindow();
        QCOMPARE(w()->precisionBox()->currentText(), QStringLiteral("7x"));
        QCOMPARE(static_cast<double>(w()->form().PrecisionScale), 1e7);
        QVERIFY(w()->notice().startsWith("Precision: '7x'"));
        QVERIFY(f_.errors.isEmpty());
    }

    // Empty boxes and an empty Result line survive exactly.
    void emptyBoxesComeBack() {
        f_.makeWindow();
        w()->matrixABox()->clear();
        w()->matrixBBox()->setPlainText("\n\n");
        f_.click("A");  // "A=" and an empty line
        const Lines result = w()->form().RichEdit3;
        w()->close();
        f_.window.reset();
        f_.makeWindow();
        QCOMPARE(w()->matrixABox()->toPlainText(), QString());
        QCOMPARE(w()->matrixBBox()->toPlainText(), QStringLiteral("\n\n"));
        QCOMPARE(w()->form().RichEdit3, result);
    }

    void unusableFileStartsAfresh_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("load");
        QTest::addColumn<QString>("notice");
        const auto damaged = int(WorkStore::Load::Damaged);
        const auto foreign = int(WorkStore::Load::Foreign);
        QTest::newRow("truncated")
            << QByteArray("{\"format\":\"quillmark-work\",\"version\":1,\"a\":\"1 2\",\"b\":\"3")
            << damaged << "damaged";
        QTest::newRow("binary junk")
            << QByteArray("\x00\xff\x13garbage", 10) << damaged << "damaged";
        QTest::newRow("empty file") << QByteArray() << damaged << "damaged";
        QTest::newRow("wrong types")
            << QByteArray(
                   "{\"format\":\"quillmark-work\",\"version\":1,\"a\":1,\"b\":\"\",\"result\":[]}")
            << damaged << "damaged";
        QTest::newRow("result line not text") << QByteArray(
                                                     "{\"format\":\"quillmark-work\",\"version\":1,"
                                                     "\"a\":\"\",\"b\":\"\",\"result\":[\"A=\",7]}")
                                              << damaged << "damaged";
        QTest::newRow("another program's JSON")
            << QByteArray("{\"name\":\"something else\",\"a\":\"1\"}") << foreign
            << "not Quillmark's";
        QTest::newRow("a later version") << QByteArray(
                                                "{\"format\":\"quillmark-work\",\"version\":2,"
                                                "\"a\":\"\",\"b\":\"\",\"result\":[]}")
                                         << foreign << "not Quillmark's";
        QTest::newRow("a JSON list") << QByteArray("[1,2,3]") << foreign << "not Quillmark's";
    }

    // A restored Result box opens at the start of its last line, also when that line is
    // longer than the view is wide.
    void restoredResultOpensAtTheLastLinesStart() {
        const QByteArray longLine(3000, '7');
        writeWorkFile(
            "{\"a\":\"1\",\"b\":\"2\",\"format\":\"quillmark-work\",\"result\":[\"A=\",\"" +
            longLine + "\"],\"version\":1}");
        f_.makeWindow();
        QCOMPARE(w()->restoredFrom(), WorkStore::Load::Restored);
        ResultView* view = w()->resultBox();
        QVERIFY((view->cursorPosition() == ResultView::Position{1, 0}));
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    }

    // A damaged or foreign file never crashes the start and never half-restores: the
    // start contents, and the status bar says why.
    void unusableFileStartsAfresh() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, load);
        QFETCH(QString, notice);
        // Small values were saved fine; they are not taken without the file.
        {
            QSettings settings(WorkStore().settingsFile(), QSettings::IniFormat);
            settings.setValue("work/coefficient", "9");
            settings.setValue("work/precision", "e");
            settings.setValue("work/validPrecision", "e");
        }
        writeWorkFile(bytes);
        f_.makeWindow();
        QCOMPARE(int(w()->restoredFrom()), load);
        verifyStartContents();
        QVERIFY2(w()->notice().contains(notice), qPrintable(w()->notice()));
        QVERIFY(f_.errors.isEmpty());
        // The next close replaces the file with good work.
        w()->close();
        f_.window.reset();
        f_.makeWindow();
        QCOMPARE(w()->restoredFrom(), WorkStore::Load::Restored);
    }

    // A folder that cannot be written says so and loses nothing on screen.
    void unwritableFolderIsReported() {
        QFile blocker(f_.dataDir->filePath("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("QUILLMARK_DATA_DIR", QFile::encodeName(blocker.fileName()));  // a file
        f_.makeWindow();
        doSomeWork();
        const QString shown = w()->resultBox()->toPlainText();
        w()->saveWork();
        QVERIFY2(w()->notice().startsWith("The work could not be saved"),
                 qPrintable(w()->notice()));
        QCOMPARE(w()->resultBox()->toPlainText(), shown);
    }

    void resetRestoresTheStartContents() {
        f_.makeWindow();
        doSomeWork();
        w()->precisionBox()->setCurrentText("bad");
        w()->resetAction()->trigger();
        verifyStartContents();
        QVERIFY(w()->notice().contains("start contents"));
        QVERIFY(f_.errors.isEmpty());
        // What is saved afterwards is the start contents.
        w()->close();
        f_.window.reset();
        f_.makeWindow();
        verifyStartContents();
    }

    // ---- errors at their place ----

    void errorSelectsTheOffendingText_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("box");       // the box that gets the focus
        QTest::addColumn<int>("line");          // 0-based block
        QTest::addColumn<QString>("selected");  // the selected text
        QTest::addColumn<QString>("message");   // exactly as before
        QTest::newRow("field in A") << "1 2\n3 4y" << kIdentity << "A"
                                    << "RichEdit1" << 1 << "4y"
                                    << "'4y' is not a valid floating point value.";
        QTest::newRow("field in B") << kIdentity << "1 0 0\n0 x 1\n0 1 0"
                                    << "A+B"
                                    << "RichEdit2" << 1 << "x"
                                    << "'x' is not a valid floating point value.";
        QTest::newRow("quoted field") << "1 \"2 3\"\n4 5" << kIdentity << "Det(A)"
                                      << "RichEdit1" << 0 << "\"2 3\""
                                      << "'2 3' is not a valid floating point value.";
        QTest::newRow("after wide letters")
            << "\u00e4\u00f6 \u03b1\u03b2\u03b3 7" << kIdentity << "A'"
            << "RichEdit1" << 0 << "\u00e4\u00f6"
            << "'\u00e4\u00f6' is not a valid floating point value.";
        QTest::newRow("beyond a surrogate pair")
            << "1\t2\n\"\U0001d465\" 2x" << kIdentity << "A"
            << "RichEdit1" << 1 << "\"\U0001d465\""
            << "'\U0001d465' is not a valid floating point value.";
        QTest::newRow("row too long") << "1 2 3 4\n5 6" << kIdentity << "A"
                                      << "RichEdit1" << 0 << "3 4"
                                      << "Line 1 of Matrix(A) has 4 elements, but the matrix has "
                                         "2 columns.";
        QTest::newRow("row too long in B")
            << kIdentity << "1\n2  \"3\"\t4\n5"
            << "B"
            << "RichEdit2" << 1 << "\"3\"\t4"
            << "Line 2 of Matrix(B) has 3 elements, but the matrix has 1 column.";
        QTest::newRow("during the automatic run") << "1 2\n3 q" << kIdentity << "AuTo"
                                                  << "RichEdit1" << 1 << "q"
                                                  << "'q' is not a valid floating point value.";
    }

    void errorSelectsTheOffendingText() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, command);
        QFETCH(QString, box);
        QFETCH(int, line);
        QFETCH(QString, selected);
        QFETCH(QString, message);
        f_.makeWindow();
        w()->matrixABox()->setPlainText(a);
        w()->matrixBBox()->setPlainText(b);
        w()->coefficientBox()->setFocus();
        f_.click(command.toStdString());
        QCOMPARE(f_.errors, QStringList{message});
        auto* edit = w()->findChild<QPlainTextEdit*>(box);
        QVERIFY(edit->hasFocus());
        const QTextCursor cursor = edit->textCursor();
        QCOMPARE(cursor.block().blockNumber(), line);
        QCOMPARE(cursor.selectedText(), selected);
    }

    // An error without a place in a box (here a bad x) leaves the focus alone.
    void errorWithoutPlaceKeepsTheFocus() {
        f_.makeWindow();
        w()->coefficientBox()->setText("two");
        w()->coefficientBox()->setFocus();
        f_.click("A*x");
        QCOMPARE(f_.errors, QStringList{"'two' is not a valid floating point value."});
        QVERIFY(w()->coefficientBox()->hasFocus());
        QVERIFY(!w()->matrixABox()->textCursor().hasSelection());
    }

    // ---- help ----

    void aboutNamesVersionBuildQtAndLicence() {
        const QString text = MainWindow::aboutText();
        for (const QString& part :
             {QStringLiteral("Quillmark"), QStringLiteral("Build:"),
              QStringLiteral("Qt: ") + qVersion(), QStringLiteral("Licence:")})
            QVERIFY2(text.contains(part), qPrintable(part));
        f_.makeWindow();
        QString shown;
        f_.onNextDialog([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            shown = box->text();
            box->accept();
        });
        w()->aboutAction()->trigger();
        QCOMPARE(shown, text);
    }

    // When the desktop cannot open the manual or the page, or the manual is missing, a
    // message says so.
    void failedOpeningIsReported() {
        f_.makeWindow();
        f_.desktopOpens = false;
        w()->manualAction()->trigger();
        QCOMPARE(f_.errors.size(), 1);
        QVERIFY2(f_.errors[0].startsWith("The desktop could not open the manual"),
                 qPrintable(f_.errors[0]));
        w()->homepageAction()->trigger();
        QCOMPARE(f_.errors.size(), 2);
        QVERIFY(f_.errors[1].startsWith("The desktop could not open the "));

        f_.desktopOpens = true;
        f_.errors.clear();
        f_.opened.clear();
        w()->setManualPath(f_.dataDir->filePath("no-manual-here/manual.html"));
        w()->manualAction()->trigger();
        QCOMPARE(f_.errors, QStringList{"The manual is missing: " + w()->manualPath() + "."});
        QVERIFY(f_.opened.isEmpty());
    }
};

QTEST_MAIN(WindowWorkTest)
#include "window_work_test.moc"

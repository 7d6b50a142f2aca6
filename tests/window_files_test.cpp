// Matrices in and out of the window under QT_QPA_PLATFORM=offscreen: File → Open into A / B
// and a file dropped on a box, for every file format, bad files and a run under way; the
// Result box's "Copy Result As" for matrices, decompositions, scalars and eigenvalues, in
// the values as shown and in full precision, for the result under the cursor.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include "commands.h"
#include "result_export.h"
#include "window_fixture.h"

Q_DECLARE_METATYPE(ExportFormat)

namespace {

const QString kIdentity = QStringLiteral("1 0 0\n0 1 0\n0 0 1");

// The text cursor of `box` on the start of line `line`.
void PutCursorOnLine(ResultView* box, std::size_t line) {
    QVERIFY(line < box->lineCount());
    box->setCursorPosition({line, 0});
}

// The result a command gives on a form of its own, as the batch tool would compute it.
CommandResult CoreResult(const std::string& command, const Lines& a) {
    TForm1 form;
    form.FormCreate();
    form.RichEdit1 = a;
    const CommandInfo* info = FindCommand(command);
    if (info == nullptr) return {};
    const bool ok = Dispatch(form, info->handler, [](const std::string&) {});
    if (!ok || !form.LastResult) return {};
    return ExportOf(command, *form.LastResult);
}

Lines SplitLines(const QString& text) {
    Lines lines;
    for (const QString& l : text.split('\n')) lines.push_back(l.toStdString());
    return lines;
}

}  // namespace

class WindowFilesTest : public QObject {
    Q_OBJECT

  private:
    WindowFixture f_;
    std::unique_ptr<QTemporaryDir> files_;
    QStringList chooserTitles_;
    std::optional<QString> openPath_;

    MainWindow* w() const { return f_.window.get(); }

    void makeWindow() {
        f_.makeWindow();
        w()->setOpenPathChooser([this](const QString& title) {
            chooserTitles_ << title;
            return openPath_;
        });
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files_->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(bytes);
        return path;
    }

    QPlainTextEdit* boxNamed(const QString& box) const {
        return box == "A" ? w()->matrixABox() : w()->matrixBBox();
    }

    // A file dragged over `box` and dropped there; returns whether the drag was accepted.
    bool dropFile(QPlainTextEdit* box, const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = box->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->viewport(), &drop);
        return drop.isAccepted();
    }

    // Starts a command that runs until it is stopped.
    void startLongRun() {
        w()->matrixABox()->setPlainText("0 -1\n1 0");
        w()->coefficientBox()->setText("1e9");  // about 10^9 products
        w()->commandButton("A^x")->click();
        QVERIFY(w()->isRunning());
    }

    void stopLongRun() {
        w()->stopRun();
        f_.waitIdle();
        w()->matrixABox()->setPlainText(kIdentity);
        w()->coefficientBox()->setText("1");
    }

    // Copies the result under the Result box's cursor as `format` and returns the clipboard.
    QString copyAs(ExportFormat format, bool fullPrecision) {
        QApplication::clipboard()->setText("unchanged");
        w()->fullPrecisionAction()->setChecked(fullPrecision);
        w()->copyResultAsAction(format)->trigger();
        return QApplication::clipboard()->text();
    }

  private slots:
    void init() {
        f_.newDataDir();
        files_ = std::make_unique<QTemporaryDir>();
        chooserTitles_.clear();
        openPath_.reset();
        makeWindow();
    }
    void cleanup() { f_.reset(); }

    // ---- opening files ----

    void openEachFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("box");
        QTest::addColumn<char>("sep");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "m.txt" << QByteArray("0.1  1e300\n-0 7\n") << "A" << '.'
                              << "0.1 1E300\n-0 7";
        QTest::newRow("text, short row padded")
            << "m.dat" << QByteArray("1\n2 3\n") << "B" << '.' << "1 0\n2 3";
        QTest::newRow("CSV") << "m.csv" << QByteArray("1,2.5\r\n-3,4e-3\r\n") << "A" << '.'
                             << "1 2.5\n-3 0.004";
        QTest::newRow("CSV, semicolons, quotes, decimal commas")
            << "m.CSV" << QByteArray("\"1,5\";2\n3;\"-4,25\"\n") << "B" << '.' << "1.5 2\n3 -4.25";
        QTest::newRow("CSV into a comma window")
            << "m.csv" << QByteArray("1.5;2\n3;4\n") << "A" << ',' << "1,5 2\n3 4";
        QTest::newRow("TSV") << "m.tsv" << QByteArray("1\t2\t3\n4\t5,5\t6\n") << "B" << '.'
                             << "1 2 3\n4 5.5 6";
        QTest::newRow("Matrix Market array")
            << "m.mtx"
            << QByteArray(
                   "%%MatrixMarket matrix array real general\n% column by column\n"
                   "2 3\n1\n4\n2\n5\n3\n6\n")
            << "A" << '.' << "1 2 3\n4 5 6";
        QTest::newRow("Matrix Market coordinate symmetric")
            << "m.mtx"
            << QByteArray(
                   "%%MatrixMarket matrix coordinate integer symmetric\n3 3 2\n1 1 2\n"
                   "3 1 -5\n")
            << "B" << '.' << "2 0 -5\n0 0 0\n-5 0 0";
    }

    // The file's matrix becomes the box's text; the other box keeps its own.
    void openEachFormat() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, box);
        QFETCH(char, sep);
        QFETCH(QString, expected);
        w()->form().DecimalSeparator = sep;
        openPath_ = writeFile(name, content);
        QAction* open = box == "A" ? w()->openIntoAAction() : w()->openIntoBAction();
        open->trigger();
        QCOMPARE(chooserTitles_, QStringList{"Open into " + box});
        QVERIFY2(f_.errors.isEmpty(), qPrintable(f_.errors.join('\n')));
        QCOMPARE(boxNamed(box)->toPlainText(), expected);
        QCOMPARE(boxNamed(box == "A" ? "B" : "A")->toPlainText(), kIdentity);
        QVERIFY(w()->notice().contains(name));
        // The box is the matrix from now on: a command reads it as typed.
        if (sep == '.') {
            f_.click(box.toStdString());
            QVERIFY(f_.errors.isEmpty());
        }
        // The opened text can be undone like typing.
        boxNamed(box)->undo();
        QCOMPARE(boxNamed(box)->toPlainText(), kIdentity);
    }

    void badFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("place");  // what the message names after the file
        QTest::newRow("ragged CSV")
            << "r.csv" << QByteArray("1,2\n3,4\n5\n") << ", line 3, column 2: ";
        QTest::newRow("not a number")
            << "n.txt" << QByteArray("1 2\n3 x4\n") << ", line 2, column 3: ";
        QTest::newRow("truncated Matrix Market")
            << "t.mtx" << QByteArray("%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n")
            << ", line 5, column 2: ";
        QTest::newRow("wrong header")
            << "w.mtx" << QByteArray("%%MatrixMarket matrix array complex general\n1 1\n1\n")
            << ", line 1, column 29: ";
        QTest::newRow("binary") << "b.csv" << QByteArray("1,2\n\0\x01\x02", 7)
                                << ", line 2, column 1: ";
    }

    // A bad file is named with its line (and column) and leaves the box as it was.
    void badFile() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, place);
        w()->matrixABox()->setPlainText("7 8");
        openPath_ = writeFile(name, content);
        w()->openIntoAAction()->trigger();
        QCOMPARE(f_.errors.size(), 1);
        const QString message = f_.errors.front();
        QVERIFY2(message.startsWith("File \"" + *openPath_ + "\"" + place), qPrintable(message));
        QVERIFY2(message.endsWith('.') && !message.endsWith(".."), qPrintable(message));
        QCOMPARE(w()->matrixABox()->toPlainText(), QStringLiteral("7 8"));
        QCOMPARE(w()->matrixBBox()->toPlainText(), kIdentity);
        // The same file dropped on B says the same and leaves B as it was.
        QVERIFY(dropFile(w()->matrixBBox(), *openPath_));
        QCOMPARE(f_.errors.size(), 2);
        QCOMPARE(f_.errors.back(), message);
        QCOMPARE(w()->matrixBBox()->toPlainText(), kIdentity);
    }

    void cancelledOrMissing() {
        w()->openIntoAAction()->trigger();  // the chooser answers nothing
        QCOMPARE(chooserTitles_.size(), 1);
        QCOMPARE(w()->matrixABox()->toPlainText(), kIdentity);
        QVERIFY(f_.errors.isEmpty());
        openPath_ = files_->filePath("gone.csv");
        w()->openIntoAAction()->trigger();
        QCOMPARE(f_.errors.size(), 1);
        QVERIFY2(f_.errors.front().contains("gone.csv"), qPrintable(f_.errors.front()));
        QCOMPARE(w()->matrixABox()->toPlainText(), kIdentity);
    }

    // ---- dropping files ----

    void dropOpensTheFile() {
        const QString csv = writeFile("d.csv", "1,2\n3,4\n");
        const QString mtx =
            writeFile("d.mtx", "%%MatrixMarket matrix coordinate real general\n2 2 1\n2 2 9.5\n");
        QVERIFY(dropFile(w()->matrixABox(), csv));
        QVERIFY(dropFile(w()->matrixBBox(), mtx));
        QCOMPARE(w()->matrixABox()->toPlainText(), QStringLiteral("1 2\n3 4"));
        QCOMPARE(w()->matrixBBox()->toPlainText(), QStringLiteral("0 0\n0 9.5"));
        QVERIFY(f_.errors.isEmpty());
        // Two files at once are refused; a box holds one matrix.
        QMimeData two;
        two.setUrls({QUrl::fromLocalFile(csv), QUrl::fromLocalFile(mtx)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w()->matrixABox()->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(w()->matrixABox()->toPlainText(), QStringLiteral("1 2\n3 4"));
    }

    // While a run is under way the boxes take no file, by drop or by menu.
    void refusedWhileRunning() {
        const QString csv = writeFile("d.csv", "1,2\n3,4\n");
        startLongRun();
        QVERIFY(!dropFile(w()->matrixBBox(), csv));
        QVERIFY(!w()->openIntoAAction()->isEnabled());
        QVERIFY(!w()->openIntoBAction()->isEnabled());
        openPath_ = csv;
        w()->openIntoBAction()->trigger();
        QVERIFY(!w()->openMatrixFile(w()->matrixBBox(), csv));
        QCOMPARE(w()->matrixBBox()->toPlainText(), kIdentity);
        QVERIFY(chooserTitles_.isEmpty());
        stopLongRun();
        QVERIFY(w()->openIntoBAction()->isEnabled());
        QVERIFY(dropFile(w()->matrixBBox(), csv));
        QCOMPARE(w()->matrixBBox()->toPlainText(), QStringLiteral("1 2\n3 4"));
        QVERIFY(f_.errors.isEmpty());
    }

    // ---- Copy Result As ----

    void copyResultAs_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("a");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("contains");  // a piece of the copied text either way
        struct Case {
            const char* command;
            const char* a;
            ExportFormat formats[2];
            const char* contains[2];
        };
        const Case cases[] = {
            {"inv(A)", "3 1\n1 2", {ExportFormat::Octave, ExportFormat::Tsv}, {"[0.4", "0.4\t"}},
            {"LU(A)",
             "4 1\n2 3",
             {ExportFormat::NumPy, ExportFormat::Csv},
             {"U = np.array(", "U\n"}},
            {"Det(A)", "4 1\n2 3", {ExportFormat::LaTeX, ExportFormat::Octave}, {"10", "10"}},
            {"Eig(A)",
             "1 -2\n2 1",
             {ExportFormat::NumPy, ExportFormat::LaTeX},
             {"complex(1, ", "1 + 2i"}},
            {"Dim(A)", "1 2 3\n4 5 6", {ExportFormat::Tsv, ExportFormat::NumPy}, {"2\t3", "2"}},
        };
        for (const Case& c : cases)
            for (int k = 0; k < 2; ++k)
                for (bool full : {false, true})
                    QTest::addRow("%s %s%s", c.command, ExportFormatName(c.formats[k]).data(),
                                  full ? " full" : "")
                        << c.command << c.a << c.formats[k] << full << c.contains[k];
    }

    // The clipboard holds the result under the cursor, exactly as the export module writes
    // the value the command computes.
    void copyResultAs() {
        QFETCH(QString, command);
        QFETCH(QString, a);
        QFETCH(ExportFormat, format);
        QFETCH(bool, full);
        QFETCH(QString, contains);
        w()->matrixABox()->setPlainText(a);
        f_.click("B");  // a result above
        f_.click(command.toStdString());
        QVERIFY(f_.errors.isEmpty());
        QCOMPARE(w()->resultRecords().size(), std::size_t{2});
        const MainWindow::ResultRecord& record = w()->resultRecords().back();
        QCOMPARE(QString::fromStdString(record.label), command);
        // The cursor on the result's last value line.
        PutCursorOnLine(w()->resultBox(), record.firstLine + record.lineCount - 2);

        const CommandResult expected = CoreResult(command.toStdString(), SplitLines(a));
        QVERIFY(!expected.parts.empty());
        ExportOptions options;
        options.fullPrecision = full;
        options.scale = w()->form().PrecisionScale;
        options.sep = '.';
        const QString text = copyAs(format, full);
        QCOMPARE(text, QString::fromStdString(ExportResult(expected, format, options)));
        QVERIFY2(text.contains(contains), qPrintable(text));
        QVERIFY(w()->notice().contains(command));
        // Full precision shows the 80-bit rounding the shown values hide.
        if (command == "inv(A)") QCOMPARE(text.contains("-0.20000000000000000002"), full);
    }

    // A few exact texts, independent of the export module.
    void copyResultAsTexts() {
        w()->matrixABox()->setPlainText("1 2\n3 4");
        f_.click("A");
        PutCursorOnLine(w()->resultBox(), 0);  // the label line belongs to the result
        QCOMPARE(copyAs(ExportFormat::Octave, false), QStringLiteral("[1 2; 3 4]\n"));
        QCOMPARE(copyAs(ExportFormat::NumPy, true), QStringLiteral("np.array([[1, 2], [3, 4]])\n"));
        QCOMPARE(copyAs(ExportFormat::Tsv, false), QStringLiteral("1\t2\n3\t4\n"));
        f_.click("LU(A)");
        PutCursorOnLine(w()->resultBox(), w()->resultRecords().back().firstLine + 3);
        const QString lu = copyAs(ExportFormat::Octave, false);
        QVERIFY2(lu.startsWith("L = [") && lu.contains(";\nU = ["), qPrintable(lu));
    }

    // Two results in the box: the cursor, or the mouse that opens the menu, picks one.
    void copyFollowsTheCursor() {
        w()->matrixABox()->setPlainText("1 2\n3 4");
        f_.click("A");
        f_.click("A'");
        QCOMPARE(w()->resultRecords().size(), std::size_t{2});
        const auto& first = w()->resultRecords()[0];
        const auto& second = w()->resultRecords()[1];
        QCOMPARE(first.firstLine, std::size_t{0});
        QCOMPARE(second.firstLine, first.firstLine + first.lineCount);
        ResultView* r = w()->resultBox();
        // Every line of the first result, its blank last line included, copies it.
        for (std::size_t line = 0; line < first.lineCount; ++line) {
            PutCursorOnLine(r, line);
            QCOMPARE(copyAs(ExportFormat::Octave, false), QStringLiteral("[1 2; 3 4]\n"));
        }
        PutCursorOnLine(r, second.firstLine + 1);
        QCOMPARE(copyAs(ExportFormat::Octave, false), QStringLiteral("[1 3; 2 4]\n"));

        // The menu opened over the first result copies it, wherever the text cursor is.
        QMenu* menu = w()->boxMenu(r);
        const QPoint over = r->rectOf({1, 0}).center();
        emit r->customContextMenuRequested(over);
        QVERIFY(w()->copyResultAsMenu()->isEnabled());
        QCOMPARE(copyAs(ExportFormat::Octave, false), QStringLiteral("[1 2; 3 4]\n"));
        menu->close();
        QTest::qWait(0);
        // Closed, the menu's line is forgotten: the text cursor counts again.
        QCOMPARE(copyAs(ExportFormat::Octave, false), QStringLiteral("[1 3; 2 4]\n"));
    }

    // A line that is no result's (an error line) has nothing to copy.
    void nothingToCopy() {
        w()->matrixBBox()->setPlainText("1 2");
        f_.click("A+B");  // an error line in place of the result
        QVERIFY(w()->resultRecords().empty());
        QVERIFY(!w()->resultBox()->toPlainText().isEmpty());
        PutCursorOnLine(w()->resultBox(), 0);
        QCOMPARE(copyAs(ExportFormat::Csv, false), QStringLiteral("unchanged"));
        QVERIFY(w()->notice().startsWith("Nothing to copy"));
        emit w()->resultBox()->customContextMenuRequested(QPoint(3, 3));
        QVERIFY(!w()->copyResultAsMenu()->isEnabled());
        w()->boxMenu(w()->resultBox())->close();
        QVERIFY(f_.errors.isEmpty() || f_.errors.size() == 1);
    }

    // The records follow the Result box: Clear, Reset and an automatic run (which empties
    // it) forget them; restored work has none.
    void recordsFollowTheBox() {
        f_.click("A");
        QCOMPARE(w()->resultRecords().size(), std::size_t{1});
        w()->clearAction()->trigger();
        QVERIFY(w()->resultRecords().empty());

        f_.click("A");
        f_.click("AuTo");
        QVERIFY(f_.errors.isEmpty());
        const auto& records = w()->resultRecords();
        QCOMPARE(records.size(), kAutoRunCount - 1);
        // Each record's first line is its label line, and the records tile the box but for
        // the lines of A./B, which shows an error line in place of a result.
        const ResultView* r = w()->resultBox();
        std::size_t next = 0;
        QStringList gaps;
        for (const auto& rec : records) {
            if (rec.firstLine != next) gaps << r->lineText(next);
            QVERIFY(rec.firstLine >= next);
            QCOMPARE(r->lineText(rec.firstLine), QString::fromStdString(rec.label) + "=");
            next = rec.firstLine + rec.lineCount;
        }
        QCOMPARE(gaps, QStringList{"A./B"});
        QCOMPARE(next, w()->form().RichEdit3.size());

        w()->saveWork();
        f_.window.reset();
        makeWindow();
        QCOMPARE(w()->restoredFrom(), WorkStore::Load::Restored);
        QVERIFY(!w()->resultBox()->toPlainText().isEmpty());
        QVERIFY(w()->resultRecords().empty());
        PutCursorOnLine(w()->resultBox(), 1);
        QCOMPARE(copyAs(ExportFormat::Tsv, false), QStringLiteral("unchanged"));
        emit w()->resultBox()->customContextMenuRequested(QPoint(3, 3));
        QVERIFY(!w()->copyResultAsMenu()->isEnabled());
        w()->boxMenu(w()->resultBox())->close();

        f_.click("B");
        QCOMPARE(w()->resultRecords().size(), std::size_t{1});
        QCOMPARE(w()->resultRecords().front().firstLine, w()->form().RichEdit3.size() - 5);
        w()->resetAction()->trigger();
        QVERIFY(w()->resultRecords().empty());
    }

    void copyMenuItems() {
        QStringList items;
        for (const QAction* a : w()->copyResultAsMenu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, QStringList({"Tab-separated", "CSV", "Octave/MATLAB", "NumPy", "LaTeX", "-",
                                     "Full precision"}));
        QVERIFY(w()->fullPrecisionAction()->isCheckable());
        QVERIFY(!w()->fullPrecisionAction()->isChecked());
    }
};

QTEST_MAIN(WindowFilesTest)
#include "window_files_test.moc"

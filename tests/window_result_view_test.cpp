// The Result view on its own, under QT_QPA_PLATFORM=offscreen: selecting by keyboard and
// mouse, copying, following lines that are added or removed, scrolling to far columns and
// painting them where the view says they are, and the text a screen reader reads.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plain_text.h"
#include "result_view.h"

namespace {

QFont Mono() {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    return f;
}

using Pos = ResultView::Position;

}  // namespace

Q_DECLARE_METATYPE(Pos)

class ResultViewTest : public QObject {
    Q_OBJECT

    std::vector<std::string> lines_;
    std::unique_ptr<ResultView> view_;

    // The middle of the boundary before column `column` of line `line`, in the viewport.
    QPoint pointAt(Pos p) const {
        const QRect r = view_->rectOf(p);
        return QPoint(r.left() + 1, r.center().y());
    }
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, view_->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          modifiers);
        QApplication::sendEvent(view_->viewport(), &event);
    }

    // Opens the pop-up menu from the keyboard: the one point the view asks for it at.
    std::optional<QPoint> menuByKey() {
        view_->setContextMenuPolicy(Qt::CustomContextMenu);
        QSignalSpy requested(view_.get(), &QWidget::customContextMenuRequested);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                view_->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(view_.get(), &event);
        if (requested.count() != 1) return std::nullopt;
        return requested.at(0).at(0).toPoint();
    }

  private slots:
    void init() {
        lines_ = {"A=", "   1.5   -2", "", "Svd(B)=", "  x \xc3\xbc y"};
        view_ = std::make_unique<ResultView>(lines_);
        view_->setFont(Mono());
        view_->resize(300, 200);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }
    void cleanup() { view_.reset(); }

    void keyboardSelects_data() {
        QTest::addColumn<Pos>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("selected");
        QTest::newRow("characters") << Pos{1, 3} << "Shift+Right Shift+Right"
                                    << "1.";
        QTest::newRow("to the line end") << Pos{1, 0} << "Shift+End"
                                         << "   1.5   -2";
        QTest::newRow("across a line end") << Pos{1, 0} << "Shift+Left"
                                           << "\n";
        QTest::newRow("to the text end")
            << Pos{3, 0} << "Ctrl+Shift+End" << QString::fromUtf8("Svd(B)=\n  x \xc3\xbc y");
        QTest::newRow("a run of blanks") << Pos{1, 0} << "Ctrl+Shift+Right"
                                         << "   ";
        QTest::newRow("a number") << Pos{1, 3} << "Ctrl+Shift+Right"
                                  << "1.5";
        // The caret keeps its column through shorter lines.
        QTest::newRow("down through an empty line")
            << Pos{1, 9} << "Shift+Down Shift+Down Shift+Down"
            << QString::fromUtf8("-2\n\nSvd(B)=\n  x \xc3\xbc y");
        QTest::newRow("a non-ASCII character")
            << Pos{4, 4} << "Shift+Right" << QString::fromUtf8("\xc3\xbc");
        QTest::newRow("Left ends a selection at its start")
            << Pos{1, 3} << "Shift+Right Shift+Right Left Shift+Right"
            << "1";
        QTest::newRow("up from the top stays") << Pos{0, 1} << "Shift+Up"
                                               << "";
    }

    void keyboardSelects() {
        QFETCH(Pos, start);
        QFETCH(QString, keys);
        QFETCH(QString, selected);
        view_->setCursorPosition(start);
        for (const QString& key : keys.split(' ')) {
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(view_.get(), combination.key(), combination.keyboardModifiers());
        }
        QCOMPARE(view_->selectedText(), selected);
    }

    void copyAndSelectAll() {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        view_->setCursorPosition({1, 2});
        QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));  // nothing selected
        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), view_->toPlainText());
        QCOMPARE(view_->toPlainText(),
                 QString::fromUtf8("A=\n   1.5   -2\n\nSvd(B)=\n  x \xc3\xbc y"));
    }

    void mouseSelects() {
        const QPoint from = pointAt({1, 3}), to = pointAt({1, 6});
        sendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QCOMPARE(view_->selectedText(), QStringLiteral("1.5"));
        // Shift+click extends it; a plain click ends it.
        sendMouse(QEvent::MouseButtonPress, pointAt({3, 3}), Qt::LeftButton, Qt::ShiftModifier);
        sendMouse(QEvent::MouseButtonRelease, pointAt({3, 3}), Qt::NoButton, Qt::ShiftModifier);
        QCOMPARE(view_->selectedText(), QStringLiteral("1.5   -2\n\nSvd"));
        sendMouse(QEvent::MouseButtonPress, pointAt({0, 1}), Qt::LeftButton);
        QVERIFY(!view_->hasSelection());
        QVERIFY((view_->cursorPosition() == Pos{0, 1}));
        // A double click takes the number under the mouse.
        QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, pointAt({1, 10}));
        QCOMPARE(view_->selectedText(), QStringLiteral("-2"));
    }

    // Lines added at the end keep the caret and the selection; lines taken away bring them
    // back inside the text; an emptied view has no text, no selection and paints.
    void followsItsLines() {
        view_->setSelection({1, 3}, {1, 6});
        QSignalSpy moved(view_.get(), &ResultView::cursorPositionChanged);
        lines_.push_back("more");
        view_->linesChanged(lines_.size() - 1);
        QCOMPARE(view_->selectedText(), QStringLiteral("1.5"));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(view_->lineCount(), std::size_t{6});

        view_->setSelection({0, 0}, {5, 4});
        lines_.resize(2);
        lines_[1].assign(1, '1');
        view_->linesChanged(1);
        QCOMPARE(view_->selectedText(), QStringLiteral("A=\n1"));
        QVERIFY(moved.count() > 0);

        lines_.clear();
        view_->linesChanged(0);
        QVERIFY(view_->isEmpty());
        QVERIFY(!view_->hasSelection());
        QCOMPARE(view_->characterCount(), qsizetype{0});
        QVERIFY(!view_->viewport()->grab().isNull());
        QTest::keyClick(view_.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view_->selectedText(), QString());
    }

    // Rows thousands of characters long: the scroll ranges cover them, and a character far
    // to the right is painted where the view says it is.
    void farColumnsScrollAndPaint() {
        std::string wide(4400, ' ');
        wide[3000] = '#';
        lines_.assign(500, std::string(4400, ' '));
        lines_[250] = wide;
        view_->linesChanged(0);
        QScrollBar* v = view_->verticalScrollBar();
        QScrollBar* h = view_->horizontalScrollBar();
        QVERIFY(v->maximum() >= 500 - view_->viewport()->height() / view_->lineHeight());
        QVERIFY(v->maximum() < 500);
        QVERIFY(h->maximum() + view_->viewport()->width() >= 4400 * view_->columnWidth());

        view_->setCursorPosition({250, 3000});
        view_->ensureCursorVisible();
        const QRect cell = view_->rectOf({250, 3000});
        QVERIFY(view_->viewport()->rect().contains(cell));
        // Unfocused: no caret is drawn, so all ink in the row is the '#'.
        view_->clearFocus();
        const QImage image = view_->viewport()->grab().toImage();
        const int base = image.pixelColor(2, 2).lightness();
        int inkInside = 0, inkOutside = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (std::abs(image.pixelColor(x, y).lightness() - base) < 60) continue;
                (x >= cell.left() - 1 && x <= cell.right() + 1 ? inkInside : inkOutside)++;
            }
        QVERIFY(inkInside > 5);
        QCOMPARE(inkOutside, 0);
    }

    // The menu key opens the pop-up menu at the caret, in viewport coordinates.
    void menuKeyOpensAtTheCaret() {
        view_->setCursorPosition({1, 5});
        const std::optional<QPoint> at = menuByKey();
        QVERIFY(at.has_value());
        QVERIFY((view_->positionAt(*at).line == 1));
    }

    // The caret shows where the focus is, also when there is no line yet.
    void caretShowsInAnEmptyBox() {
        lines_.clear();
        view_->linesChanged(0);
        view_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view_.get()));
        view_->setFocus();
        QVERIFY(view_->hasFocus());
        const QImage focused = view_->viewport()->grab().toImage();
        view_->clearFocus();
        const QImage unfocused = view_->viewport()->grab().toImage();
        QVERIFY(focused != unfocused);
    }

    // With the caret scrolled out of sight the menu still opens on the caret's line, which the
    // view brings back into sight, so the menu acts on the caret's result.
    void menuKeyFollowsACaretOutOfSight() {
        for (int i = 0; i < 200; ++i) lines_.push_back("line " + std::to_string(i));
        view_->linesChanged(5);
        view_->setCursorPosition({1, 5});
        view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
        QVERIFY(view_->positionAt(QPoint(10, 10)).line > 100);
        const std::optional<QPoint> at = menuByKey();
        QVERIFY(at.has_value());
        QVERIFY(view_->viewport()->rect().contains(*at));
        QCOMPARE(view_->positionAt(*at).line, std::size_t{1});
    }

    void screenReaderText() {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view_.get());
        QVERIFY(a != nullptr);
        QCOMPARE(a->role(), QAccessible::EditableText);
        QVERIFY(a->state().readOnly);
        QVERIFY(a->state().multiLine);
        QAccessibleTextInterface* text = a->textInterface();
        QVERIFY(text != nullptr);
        const QString plain = view_->toPlainText();
        QCOMPARE(text->characterCount(), plain.size());
        for (const auto& [from, to] : {std::pair{0, 2}, {3, 14}, {2, 17}, {0, int(plain.size())}})
            QCOMPARE(text->text(from, to), plain.mid(from, to - from));
        text->setSelection(0, 6, 20);
        QCOMPARE(view_->selectedText(), plain.mid(6, 14));
        int start = 0, end = 0;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(6, 20));
        text->setCursorPosition(9);
        QCOMPARE(text->cursorPosition(), 9);
        QVERIFY((view_->cursorPosition() == Pos{1, 6}));
        const QRect cell = text->characterRect(9);
        QCOMPARE(text->offsetAtPoint(QPoint(cell.left() + 1, cell.center().y())), 9);
    }

    // A screen reader reads by characters, words, sentences and lines: the view finds them on
    // the lines around the offset and gets what the standard algorithms get on the whole text.
    void screenReaderPiecesAroundAnOffset() {
        lines_ = {"A=", "   1.5   -2", "",      "Svd(B)=",        "  x \xc3\xbc y", "",
                  "",   "LU(A)=",      "   L:", "      1      0", "Done. Next one", ""};
        view_->linesChanged(0);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(view_.get())->textInterface();
        // The oracle: the standard algorithms on the whole text.
        const PlainText whole(view_->toPlainText());
        using Find = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*,
                                                           int*) const;
        const Find finds[] = {&QAccessibleTextInterface::textBeforeOffset,
                              &QAccessibleTextInterface::textAtOffset,
                              &QAccessibleTextInterface::textAfterOffset};
        const QAccessible::TextBoundaryType types[] = {
            QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
            QAccessible::LineBoundary, QAccessible::ParagraphBoundary};
        for (const Find find : finds)
            for (const auto type : types)
                for (int offset = 0; offset <= whole.characterCount(); ++offset) {
                    int s1 = -2, e1 = -2, s2 = -2, e2 = -2;
                    const QString got = (text->*find)(offset, type, &s1, &e1);
                    if (find == finds[1] && type == QAccessible::SentenceBoundary &&
                        offset == whole.characterCount()) {
                        // The standard algorithm never ends here; the view says: nothing.
                        QVERIFY(got.isEmpty() && s1 == offset && e1 == offset);
                        continue;
                    }
                    const QString want = (whole.*find)(offset, type, &s2, &e2);
                    const QString where =
                        QStringLiteral("offset %1, boundary %2").arg(offset).arg(type);
                    QVERIFY2(got == want, qPrintable(where + ": " + got + " / " + want));
                    QVERIFY2(s1 == s2 && e1 == e2, qPrintable(where));
                }
        // Without a boundary: the whole text.
        int start = -1, end = -1;
        QCOMPARE(text->textAtOffset(7, QAccessible::NoBoundary, &start, &end),
                 view_->toPlainText());
        QCOMPARE(std::pair(start, end), std::pair(0, whole.characterCount()));
    }
};

QTEST_MAIN(ResultViewTest)
#include "window_result_view_test.moc"

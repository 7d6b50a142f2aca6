// The window from the keyboard and through a screen reader's eyes, under
// QT_QPA_PLATFORM=offscreen: one tab order through every control, Tab leaving the text
// boxes, Space and Enter pressing the command buttons with a visible focus frame, every
// shortcut from every place the focus can be, Esc while a command runs, the accessible
// names and descriptions, and the announcement of a new result.
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QToolButton>

#include "window_fixture.h"

namespace {

QString FromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The control that has the focus; an editable combo box stands for its line edit.
QWidget* FocusedControl() {
    QWidget* w = QApplication::focusWidget();
    if (w != nullptr && qobject_cast<QComboBox*>(w->parentWidget()) != nullptr)
        return w->parentWidget();
    return w;
}

QString ControlName(const QWidget* w) {
    if (w == nullptr) return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The name a screen reader says.  An editable combo box's own name is its text; its label
// (here the group box around it) names it.
QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface == nullptr) return QString();
    if (qobject_cast<QComboBox*>(w) != nullptr) {
        const auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

}  // namespace

class WindowKeyboardTest : public QObject {
    Q_OBJECT

  private:
    WindowFixture f_;

    MainWindow* w() const { return f_.window.get(); }

    // The controls in their tab order.
    QList<QWidget*> tabOrder() const {
        QList<QWidget*> order{w()->matrixABox(), w()->matrixBBox(), w()->coefficientBox(),
                              w()->precisionBox()};
        for (const CommandInfo& command : AllCommands()) order << w()->commandButton(command.name);
        order << w()->resultBox();
        return order;
    }

    QWidget* focusPlace(const QString& place) const {
        if (place == "A") return w()->matrixABox();
        if (place == "B") return w()->matrixBBox();
        if (place == "x") return w()->coefficientBox();
        if (place == "precision") return w()->precisionBox()->lineEdit();
        if (place == "button") return w()->commandButton("Det(B)");
        return w()->resultBox();
    }

  private slots:
    void init() {
        f_.newDataDir();
        f_.makeWindow();
    }
    void cleanup() { f_.reset(); }

    // ---- the tab order ----

    void tabVisitsEveryControlInOrder() {
        const QList<QWidget*> expected = tabOrder();
        w()->matrixABox()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> forward{FocusedControl()};
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << FocusedControl();
        }
        // Tab runs through all of them in order and comes back to A.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(forward[i] == expected[i],
                     qPrintable(QString("step %1: %2, expected %3")
                                    .arg(i)
                                    .arg(ControlName(forward[i]), ControlName(expected[i]))));
        QCOMPARE(forward.last(), expected.first());
        // Shift+Tab runs the other way.
        for (int i = expected.size() - 1; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QVERIFY2(FocusedControl() == expected[i], qPrintable(ControlName(FocusedControl())));
        }
        // Typing Tab changed no box.
        QCOMPARE(w()->matrixABox()->toPlainText(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
        QCOMPARE(w()->matrixBBox()->toPlainText(), QStringLiteral("1 0 0\n0 1 0\n0 0 1"));
    }

    // Tabs that come in with pasted text still separate fields.
    void pastedTabsSeparateFields() {
        QApplication::clipboard()->setText("1\t2\n3\t4");
        w()->matrixABox()->selectAll();
        w()->matrixABox()->paste();
        QCOMPARE(w()->matrixABox()->toPlainText(), QStringLiteral("1\t2\n3\t4"));
        f_.click("Dim(A)");
        QCOMPARE(w()->resultBox()->toPlainText().simplified(), QStringLiteral("Dim(A)= 2*2"));
    }

    void toolBarIsNotATabStop() {
        for (const char* name : {"toolClear", "toolHomepage", "toolStop"})
            QCOMPARE(w()->findChild<QToolButton*>(name)->focusPolicy(), Qt::NoFocus);
    }

    // ---- the command buttons from the keyboard ----

    void buttonPressedByKey_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char* command : {"inv(A)", "Det(B)", "AuTo"}) {
            QTest::addRow("%s Space", command) << command << int(Qt::Key_Space) << 0;
            QTest::addRow("%s Return", command) << command << int(Qt::Key_Return) << 0;
            QTest::addRow("%s keypad Enter", command)
                << command << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        }
    }

    // A key on a focused button gives exactly what a click gives.
    void buttonPressedByKey() {
        QFETCH(QString, command);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        w()->matrixABox()->setPlainText("4 -2 1\n3 6 -4\n2 1 8");
        w()->matrixBBox()->setPlainText("2 1\n1 3");
        QToolButton* button = w()->commandButton(command.toStdString());
        f_.click(command.toStdString());
        const Lines clicked = w()->form().RichEdit3;
        w()->clearAction()->trigger();
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        f_.waitIdle();
        QCOMPARE(w()->form().RichEdit3, clicked);
        QVERIFY(f_.errors.isEmpty());
    }

    // A click leaves the focus in the box being edited.
    void clickKeepsTheFocus() {
        w()->matrixBBox()->setFocus();
        QTest::mouseClick(w()->commandButton("B"), Qt::LeftButton);
        f_.waitIdle();
        QVERIFY(w()->matrixBBox()->hasFocus());
        QVERIFY(w()->resultBox()->toPlainText().startsWith("B="));
    }

    // The focused button shows a frame in the highlight colour.
    void focusFrameIsVisible() {
        QToolButton* button = w()->commandButton("A+B");
        const QColor highlight = button->palette().color(QPalette::Highlight);
        auto framePixels = [&] {
            const QImage image = button->grab().toImage();
            int n = 0;
            for (int x = 0; x < image.width(); ++x)
                for (int y : {1, image.height() - 2})
                    if (image.pixelColor(x, y) == highlight) ++n;
            return n;
        };
        QCOMPARE(framePixels(), 0);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY2(framePixels() > button->width(), qPrintable(QString::number(framePixels())));
    }

    // ---- shortcuts ----

    void shortcut_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("place");
        for (const char* keys :
             {"Ctrl+S", "F8", "Ctrl+Return", "Ctrl+Enter", "F1", "Esc", "Ctrl+Q"})
            for (const char* place : {"A", "B", "x", "precision", "button", "Result"})
                QTest::addRow("%s in %s", keys, place) << keys << place;
    }

    // Every shortcut works wherever the focus is.
    void shortcut() {
        QFETCH(QString, keys);
        QFETCH(QString, place);
        f_.click("A");
        const QString saved = f_.dataDir->filePath("saved.txt");
        f_.savePath = saved;
        QWidget* target = focusPlace(place);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        const QKeySequence sequence =
            keys == "Ctrl+Enter" ? QKeySequence(Qt::CTRL | Qt::Key_Enter) : QKeySequence(keys);
        const QKeyCombination combination = sequence[0];
        Qt::KeyboardModifiers mods = combination.keyboardModifiers();
        if (combination.key() == Qt::Key_Enter) mods |= Qt::KeypadModifier;
        QTest::keyClick(target, combination.key(), mods);
        if (w()->isVisible()) f_.waitIdle();

        if (keys == "Ctrl+S") {
            QVERIFY(QFile::exists(saved));
        } else if (keys == "F8") {
            QVERIFY(w()->resultBox()->toPlainText().isEmpty());
        } else if (keys.startsWith("Ctrl+")) {
            if (keys == "Ctrl+Q") {
                QVERIFY(!w()->isVisible());
            } else {  // AuTo
                QVERIFY(w()->resultBox()->toPlainText().startsWith("A=\n"));
                QVERIFY(w()->resultBox()->toPlainText().contains("Svd(B)="));
            }
        } else if (keys == "F1") {
            QCOMPARE(f_.opened, QList<QUrl>{QUrl::fromLocalFile(w()->manualPath())});
        } else if (keys == "Esc") {
            QVERIFY(!w()->isVisible());
        }
        if (keys != "Esc" && keys != "Ctrl+Q") QVERIFY(w()->isVisible());
        QVERIFY(f_.errors.isEmpty());
    }

    // While a command runs Esc stops it and does not close the window; Ctrl+Q closes the
    // window (and so stops the run) whatever the focus.
    void escapeWhileRunningKeepsTheWindow() {
        w()->matrixABox()->setPlainText("0 -1\n1 0");
        w()->coefficientBox()->setText("1e9");  // about 10^9 products: runs until stopped
        w()->commandButton("A^x")->click();
        QVERIFY(w()->isRunning());
        QTest::keyClick(w()->resultBox(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!w()->isRunning(), 2000);
        QVERIFY(w()->isVisible());
        QCOMPARE(w()->statusText()->text(), QStringLiteral("Stopped"));
        w()->commandButton("A^x")->click();
        QVERIFY(w()->isRunning());
        QTest::keyClick(w()->resultBox(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!w()->isVisible());
        QVERIFY(!w()->isRunning());
        QVERIFY(f_.errors.isEmpty());
    }

    void tooltipsShowTheKeys() {
        QCOMPARE(w()->commandButton("AuTo")->toolTip(),
                 QStringLiteral("Auto calculate (Ctrl+Return)"));
        QCOMPARE(w()->findChild<QToolButton*>("toolClear")->toolTip(),
                 QStringLiteral("Clear (F8)"));
        QCOMPARE(w()->exitAction()->toolTip(), QStringLiteral("Exit (Esc, Ctrl+Q)"));
        // Menu items show their keys beside them.
        for (QAction* a :
             {w()->saveAction(), w()->clearAction(), w()->exitAction(), w()->manualAction()})
            QVERIFY2(!a->shortcut().isEmpty() && a->isShortcutVisibleInContextMenu(),
                     qPrintable(a->text()));
    }

    // ---- screen readers ----

    // Every control in the tab order, and every other button, has a plain name of its own;
    // a command button's hint is its description.
    void everyControlIsNamed() {
        QHash<QString, QString> names;  // name -> control
        QList<QWidget*> controls = tabOrder();
        for (QToolButton* b : w()->findChildren<QToolButton*>())
            if (!controls.contains(b) && b->isVisible()) controls << b;
        for (QWidget* control : controls) {
            const QString name = AccessibleName(control);
            QVERIFY2(!name.isEmpty(), qPrintable(ControlName(control)));
            QVERIFY2(!names.contains(name), qPrintable(name + " twice: " + ControlName(control) +
                                                       ", " + names.value(name)));
            names.insert(name, ControlName(control));
        }
        QCOMPARE(AccessibleName(w()->commandButton("inv(A)")), QStringLiteral("Inverse of A"));
        QCOMPARE(AccessibleName(w()->commandButton("B'")), QStringLiteral("Transpose of B"));
        QCOMPARE(AccessibleName(w()->commandButton("Det(B)")), QStringLiteral("Determinant of B"));
        QCOMPARE(AccessibleName(w()->commandButton("AuTo")),
                 QStringLiteral("Automatic run of all commands"));
        QCOMPARE(AccessibleName(w()->matrixABox()), QStringLiteral("Matrix A"));
        QCOMPARE(AccessibleName(w()->precisionBox()), QStringLiteral("Precision"));
        for (const CommandInfo& command : AllCommands()) {
            QAccessibleInterface* iface =
                QAccessible::queryAccessibleInterface(w()->commandButton(command.name));
            QCOMPARE(iface->text(QAccessible::Description), FromView(command.hint).simplified());
            QVERIFY(iface->state().focusable);
        }
    }

    // A new result is announced: the Result box's description names it.  (The change event
    // reaches a screen reader only through a live accessibility bus; the AT-SPI check
    // listens for it.)
    void newResultIsAnnounced() {
        f_.click("inv(A)");
        QCOMPARE(w()->resultBox()->accessibleDescription(),
                 QStringLiteral("Inverse of A: result added"));
        f_.click("AuTo");
        QCOMPARE(w()->resultBox()->accessibleDescription(),
                 QStringLiteral("Automatic run of all commands: result added"));
    }
};

QTEST_MAIN(WindowKeyboardTest)
#include "window_keyboard_test.moc"

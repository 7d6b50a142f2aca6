// The window's colours under light and dark desktop palettes, under
// QT_QPA_PLATFORM=offscreen: the WCAG contrast of every text and picture ink against what it
// is painted on is at least 4.5 : 1, computed from the colours the window actually uses (the
// faces are read back from the painted buttons); the light look stays the classic sky blue;
// a palette change while the window is open changes the look.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <cmath>

#include "contrast.h"
#include "glyphs.h"
#include "window_fixture.h"

namespace {

QPalette MakePalette(QColor window, QColor text, QColor base, QColor button, QColor highlight) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, base.lightness() < 128 ? text : base);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, text);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(200));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// The desktop palettes the window is tried under.
QPalette DesktopPalette(const QString& name) {
    if (name == "Fusion light") return QApplication::style()->standardPalette();
    if (name == "light grey")
        return MakePalette(QColor(0xef, 0xf0, 0xf1), QColor(0x23, 0x26, 0x29), Qt::white,
                           QColor(0xfc, 0xfc, 0xfc), QColor(0x3d, 0xae, 0xe9));
    if (name == "Fusion dark")
        return MakePalette(QColor(0x35, 0x35, 0x35), Qt::white, QColor(0x19, 0x19, 0x19),
                           QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x82, 0xda));
    return MakePalette(QColor(0x20, 0x23, 0x26), QColor(0xfc, 0xfc, 0xfc),  // slate dark
                       QColor(0x14, 0x16, 0x18), QColor(0x29, 0x2c, 0x30),
                       QColor(0x3d, 0xae, 0xe9));
}

// The colours of a painted button's face: its pixels beside the picture, inside the frame.
QList<QColor> FaceColors(QToolButton* button) {
    const QImage image = button->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    QList<QColor> faces;
    const int w = qRound(button->width() * dpr), h = qRound(button->height() * dpr);
    for (int y = qRound(5 * dpr); y < h - qRound(5 * dpr); ++y)
        for (int x : {qRound(3 * dpr), w - qRound(4 * dpr)}) {
            const QColor c = image.pixelColor(x, y);
            if (!faces.contains(c)) faces << c;
        }
    return faces;
}

QSet<GlyphRole> RolesOf(const GlyphFormula& glyph) {
    QSet<GlyphRole> roles;
    for (const GlyphRun& run : glyph)
        if (run.role != GlyphRole::None) roles << run.role;
    return roles;
}

}  // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

  private:
    WindowFixture f_;
    QPalette original_;

    MainWindow* w() const { return f_.window.get(); }

    // Fails when `ink` on `ground` is below the AA contrast for text.
    static void verifyContrast(const QColor& ink, const QColor& ground, const QString& what) {
        const double ratio = ContrastRatio(ink, ground);
        QVERIFY2(ratio >= 4.5, qPrintable(QString("%1: %2 on %3 is %4 : 1")
                                              .arg(what, ink.name(), ground.name())
                                              .arg(ratio, 0, 'f', 2)));
    }

  private slots:
    void initTestCase() { original_ = QApplication::palette(); }
    void init() { f_.newDataDir(); }
    void cleanup() {
        f_.reset();
        QApplication::setPalette(original_);
    }

    void contrast_data() {
        QTest::addColumn<QString>("palette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("Fusion light") << "Fusion light" << false;
        QTest::newRow("light grey") << "light grey" << false;
        QTest::newRow("Fusion dark") << "Fusion dark" << true;
        QTest::newRow("slate dark") << "slate dark" << true;
    }

    void contrast() {
        QFETCH(QString, palette);
        QFETCH(bool, dark);
        QApplication::setPalette(DesktopPalette(palette));
        f_.makeWindow();
        const MainWindow::Look& look = w()->look();
        QCOMPARE(look.dark, dark);

        // The pictures' inks on the faces the buttons really paint.
        for (const CommandInfo& command : AllCommands()) {
            QToolButton* button = w()->commandButton(command.name);
            const QList<QColor> faces = FaceColors(button);
            QVERIFY(!faces.isEmpty());
            for (const QColor& face : faces) {
                if (IsEmptyGlyph(command.glyph)) {
                    verifyContrast(button->palette().color(QPalette::ButtonText), face,
                                   "the AuTo caption");
                    continue;
                }
                for (GlyphRole role : RolesOf(command.glyph))
                    verifyContrast(
                        GlyphColor(role, dark), face,
                        QString::fromUtf8(command.name.data(), qsizetype(command.name.size())) +
                            " role " + QString::number(int(role)));
            }
        }

        // Group titles on their panels (both ends of each gradient).
        for (const char* name :
             {"MatrixAGroup", "MatrixBGroup", "CoefficientGroup", "PrecisionGroup", "ResultGroup"})
            for (const QColor& ground : {look.sideTop, look.sideBottom})
                verifyContrast(
                    w()->findChild<QGroupBox*>(name)->palette().color(QPalette::WindowText), ground,
                    name);
        for (const QColor& ground : {look.centralTop, look.centralBottom})
            verifyContrast(
                w()->findChild<QGroupBox*>("CalculateGroup")->palette().color(QPalette::WindowText),
                ground, "Calculate");

        // Text in the boxes, the status bar, and the marked precision box.
        for (QWidget* box :
             {static_cast<QWidget*>(w()->matrixABox()), static_cast<QWidget*>(w()->matrixBBox()),
              static_cast<QWidget*>(w()->resultBox()),
              static_cast<QWidget*>(w()->coefficientBox())}) {
            verifyContrast(box->palette().color(QPalette::Text),
                           box->palette().color(QPalette::Base), box->objectName());
            // Selected text, in the focused window and in one in the background.
            for (const auto group : {QPalette::Active, QPalette::Inactive})
                verifyContrast(box->palette().color(group, QPalette::HighlightedText),
                               box->palette().color(group, QPalette::Highlight),
                               box->objectName() + " selection");
        }
        auto* notice = w()->statusBar()->findChild<QLabel*>("notice");
        verifyContrast(notice->palette().color(QPalette::WindowText),
                       w()->statusBar()->palette().color(QPalette::Window), "status bar");
        w()->precisionBox()->setCurrentText("x");
        const QPalette marked = w()->precisionBox()->lineEdit()->palette();
        QCOMPARE(marked.color(QPalette::Base), look.invalidBase);
        verifyContrast(marked.color(QPalette::Text), marked.color(QPalette::Base),
                       "marked precision");
        w()->precisionBox()->setCurrentText("3");
        QVERIFY(w()->precisionBox()->lineEdit()->palette().color(QPalette::Base) !=
                look.invalidBase);
    }

    // The light look is the classic one, whatever light palette the desktop has.
    void lightLookIsTheClassicOne() {
        QApplication::setPalette(DesktopPalette("light grey"));
        f_.makeWindow();
        const MainWindow::Look& look = w()->look();
        QCOMPARE(look.sideTop, QColor(0xd2, 0xe6, 0xfa));
        QCOMPARE(look.sideBottom, QColor(0xa6, 0xca, 0xf0));
        QCOMPARE(look.centralTop, QColor(0xa6, 0xca, 0xf0).lighter(108));
        QCOMPARE(look.calculateTitle, QColor(0x80, 0x00, 0x00));
        QCOMPARE(w()->palette().color(QPalette::Window), QColor(0xa6, 0xca, 0xf0));
        QCOMPARE(GlyphColor(GlyphRole::A, false), QColor(0x10, 0x2a, 0x8c));
        QCOMPARE(GlyphColor(GlyphRole::B, false), QColor(0x0b, 0x6b, 0x2e));
        QCOMPARE(GlyphColor(GlyphRole::X, false), QColor(0x80, 0x00, 0x00));
    }

    // The desktop switching to dark while the window is open repaints it dark.
    void paletteChangeWhileOpen() {
        QApplication::setPalette(DesktopPalette("Fusion light"));
        f_.makeWindow();
        QToolButton* b = w()->commandButton("inv(B)");
        const QImage before = b->grab().toImage();
        QVERIFY(!w()->look().dark);
        QApplication::setPalette(DesktopPalette("Fusion dark"));
        QApplication::processEvents();
        QVERIFY(w()->look().dark);
        QCOMPARE(
            w()->findChild<QGroupBox*>("CalculateGroup")->palette().color(QPalette::WindowText),
            w()->look().calculateTitle);
        const QImage after = b->grab().toImage();
        QVERIFY(before != after);
        // The dark ink of B is on the button now.
        const QColor ink = GlyphColor(GlyphRole::B, true);
        int inked = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixelColor(x, y) == ink) ++inked;
        QVERIFY(inked > 0);
    }
};

QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"

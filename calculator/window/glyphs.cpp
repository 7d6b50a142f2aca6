/*
 * Draws every picture of the program in code rather than from image files. PaintedIconEngine holds
 * a painting function and calls it at whatever size Qt asks for, so one QIcon serves every size
 * and device pixel ratio. Command pictures start from the command table's runs: runs with the None
 * role are dropped, each remaining run takes a font and an ink from its role, and PaintFormula
 * sets them on one baseline, shrinking the type when they would not fit. The tool bar and
 * application pictures are fixed drawings, scaled to the smaller side of their rectangle and
 * centred in it.
 */
#include "glyphs.h"

#include <QFontMetricsF>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <vector>

namespace {

// ---- icon engine that paints on demand ----

using PaintFn = std::function<void(QPainter&, const QRectF&)>;

class PaintedIconEngine : public QIconEngine {
  public:
    explicit PaintedIconEngine(PaintFn paint) : paint_(std::move(paint)) {}

    // The painter's state is saved and restored around the drawing, so the caller's opacity and
    // render hints are unchanged afterwards; a disabled icon is the same drawing at 40 % opacity.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        paint_(*painter, QRectF(rect));
        painter->restore();
    }

    // QIcon asks for size × device pixel ratio on high-DPI screens, so painting at the
    // requested size gives one picture pixel per device pixel.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The pixmap starts transparent, so anything the paint function leaves undrawn shows the
        // button face behind it.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    // The copy shares no state with this engine; it keeps its own copy of the paint function, so a
    // copied icon draws the same picture.
    QIconEngine* clone() const override { return new PaintedIconEngine(paint_); }
    QString key() const override { return QStringLiteral("QuillmarkPainted"); }

  private:
    PaintFn paint_;
};

QIcon PaintedIcon(PaintFn paint) {
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

// ---- formula pictures ----

// A formula is drawn from the runs of the command table; the text is UTF-8.
using Role = GlyphRole;

// The three superscript roles are lifted above the baseline in PaintFormula; IsSmall adds
// subscripts, and FontOf sets all four at a reduced size.
bool IsRaised(Role r) {
    return r == Role::SupOp || r == Role::SupX || r == Role::SupFactor;
}
bool IsSmall(Role r) {
    return IsRaised(r) || r == Role::Sub;
}

// The size is rounded to whole pixels. Example: at 20 px a Sub run gets 20 × 0.68 = 13.6, which
// rounds to 14, and an Fn run gets 17.2, which rounds to 17. The floor of 1 stops a tiny rectangle
// from asking for a size of 0.
QFont FontOf(Role role, qreal pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    qreal size = pixelSize;
    if (IsSmall(role)) size *= 0.68;
    if (role == Role::Fn) size *= 0.86;
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(role == Role::A || role == Role::B || role == Role::Factor);
    f.setItalic(role == Role::X || role == Role::SupX);
    return f;
}

struct Run {
    Role role;
    QString text;
};
using Formula = std::vector<Run>;

// Runs with the None role draw nothing and are dropped here. When every run is None the formula is
// empty, and the public functions then return false or a null icon.
Formula ToRuns(const GlyphFormula& glyph) {
    Formula runs;
    for (const GlyphRun& run : glyph)
        if (run.role != Role::None)
            runs.push_back({run.role, QString::fromUtf8(run.text.data(),
                                                        static_cast<qsizetype>(run.text.size()))});
    return runs;
}

// Lays the runs out on one baseline, centred in rect; shrinks the type when the formula
// would not fit the width.
void PaintFormula(QPainter& p, const QRectF& rect, const Formula& formula, bool dark) {
    // Example: a 61 × 21 rectangle starts at 13.86 px with 57.34 px of room. If the runs measure
    // 70 px, the size becomes about 11.35 px. The width is measured again after that because pixel
    // sizes are rounded, so the width does not scale exactly.
    qreal pixelSize = rect.height() * 0.66;
    auto widthAt = [&](qreal size) {
        qreal w = 0;
        for (const auto& run : formula)
            w += QFontMetricsF(FontOf(run.role, size)).horizontalAdvance(run.text);
        return w;
    };
    qreal width = widthAt(pixelSize);
    const qreal room = rect.width() * 0.94;
    if (width > room) {
        pixelSize *= room / width;
        width = widthAt(pixelSize);
    }
    const QFontMetricsF base(FontOf(Role::A, pixelSize));
    // Every run is placed against the metrics of the role-A font. The baseline sits so that its
    // ascent-to-descent band is centred vertically, and raised and lowered runs are offset from
    // that same band.
    const qreal baseline = rect.center().y() + (base.ascent() - base.descent()) / 2;
    qreal xPos = rect.center().x() - width / 2;
    for (const auto& run : formula) {
        const QFont font = FontOf(run.role, pixelSize);
        qreal y = baseline;
        if (IsRaised(run.role)) y -= base.ascent() * 0.45;
        if (run.role == Role::Sub) y += base.descent() * 0.9;
        p.setFont(font);
        p.setPen(GlyphColor(run.role, dark));
        p.drawText(QPointF(xPos, y), run.text);
        // Each run advances by its own font's width, so the total matches widthAt, and the
        // centring of the formula holds.
        xPos += QFontMetricsF(font).horizontalAdvance(run.text);
    }
}

// ---- tool bar pictures ----

void PaintClear(QPainter& p, const QRectF& r) {
    // A sheet with ruled lines, crossed out in red.
    const qreal s = qMin(r.width(), r.height());
    // The picture is drawn in a square on the smaller side, centred, so a non-square rectangle
    // does not stretch it.
    const QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    const QRectF sheet = sq.adjusted(s * 0.18, s * 0.08, -s * 0.18, -s * 0.08);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), qMax(1.0, s / 16)));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(0x70, 0x90, 0xc0), qMax(1.0, s / 20)));
    for (int i = 1; i <= 4; ++i) {
        // The sheet is split into fifths, which gives four ruled lines inside it.
        const qreal y = sheet.top() + sheet.height() * i / 5.0;
        p.drawLine(QPointF(sheet.left() + s * 0.1, y), QPointF(sheet.right() - s * 0.1, y));
    }
    // The cross keeps a width of at least 1.5 px, so it stays visible at the smallest icon sizes.
    p.setPen(QPen(QColor(0xc0, 0x10, 0x10), qMax(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(sq.topLeft() + QPointF(s * 0.22, s * 0.22),
               sq.bottomRight() - QPointF(s * 0.22, s * 0.22));
    p.drawLine(sq.topRight() + QPointF(-s * 0.22, s * 0.22),
               sq.bottomLeft() + QPointF(s * 0.22, -s * 0.22));
}

void PaintHomepage(QPainter& p, const QRectF& r) {
    // A house: roof, walls, door.
    const qreal s = qMin(r.width(), r.height());
    const QPointF o(r.center().x() - s / 2, r.center().y() - s / 2);
    // The at function maps fractions of the square to points. For example, (0.5, 0.1) is the
    // roof's peak, centred and one tenth of the way down.
    auto at = [&](qreal x, qreal y) { return o + QPointF(x * s, y * s); };
    QPainterPath roof;
    roof.moveTo(at(0.08, 0.5));
    roof.lineTo(at(0.5, 0.1));
    roof.lineTo(at(0.92, 0.5));
    roof.closeSubpath();
    p.setPen(QPen(QColor(0x70, 0x10, 0x10), qMax(1.0, s / 16)));
    p.setBrush(QColor(0xc0, 0x30, 0x20));
    p.drawPath(roof);
    p.setBrush(QColor(0xf4, 0xe8, 0xc8));
    p.setPen(QPen(QColor(0x50, 0x40, 0x20), qMax(1.0, s / 16)));
    // The walls begin at 0.48, above the roof's base at 0.5, and are drawn after the roof, so they
    // cover its lower edge.
    p.drawRect(QRectF(at(0.2, 0.48), at(0.8, 0.9)));
    p.setBrush(QColor(0x2a, 0x5d, 0xa8));
    p.drawRect(QRectF(at(0.42, 0.62), at(0.58, 0.9)));
}

void PaintApplicationIcon(QPainter& p, const QRectF& r) {
    const qreal s = qMin(r.width(), r.height());
    const QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    QLinearGradient sky(sq.topLeft(), sq.bottomLeft());
    sky.setColorAt(0, QColor(0xc8, 0xe0, 0xf8));
    sky.setColorAt(1, QColor(0x86, 0xb4, 0xe6));
    p.setPen(QPen(QColor(0x2a, 0x4a, 0x80), s / 32));
    p.setBrush(sky);
    p.drawRoundedRect(sq.adjusted(s / 32, s / 32, -s / 32, -s / 32), s / 6, s / 6);
    // Brackets and a 3 × 3 grid of dots: a matrix.
    p.setPen(QPen(QColor(0x10, 0x2a, 0x8c), s / 14, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    const qreal t = s * 0.2, b = s * 0.8, l = s * 0.2, rr = s * 0.8, arm = s * 0.08;
    const QPointF o = sq.topLeft();
    p.drawPolyline(QPolygonF(
        {o + QPointF(l + arm, t), o + QPointF(l, t), o + QPointF(l, b), o + QPointF(l + arm, b)}));
    p.drawPolyline(QPolygonF({o + QPointF(rr - arm, t), o + QPointF(rr, t), o + QPointF(rr, b),
                              o + QPointF(rr - arm, b)}));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The dots on the diagonal (i == j) are maroon; all the other dots are dark grey.
            p.setBrush(i == j ? QColor(0x80, 0x00, 0x00) : QColor(0x30, 0x30, 0x30));
            p.drawEllipse(o + QPointF(s * (0.35 + 0.15 * j), s * (0.35 + 0.15 * i)), s * 0.045,
                          s * 0.045);
        }
}

}  // namespace

// Any role not listed here, Fn and Sub among them, falls to the neutral grey ink.
QColor GlyphColor(GlyphRole role, bool dark) {
    // Light faces keep the classic dark inks; dark faces get light tints of the same hues.
    switch (role) {
        case Role::A:
            return dark ? QColor(0x9c, 0xb8, 0xff) : QColor(0x10, 0x2a, 0x8c);
        case Role::B:
            return dark ? QColor(0x7c, 0xdc, 0x98) : QColor(0x0b, 0x6b, 0x2e);
        case Role::X:
        case Role::SupX:
            return dark ? QColor(0xff, 0xa8, 0x98) : QColor(0x80, 0x00, 0x00);
        case Role::Factor:
        case Role::SupFactor:
            return dark ? QColor(0xd4, 0xb2, 0xff) : QColor(0x5a, 0x1d, 0x8a);
        default:
            return dark ? QColor(0xe4, 0xe4, 0xe4) : QColor(0x30, 0x30, 0x30);
    }
}

bool PaintCommandGlyph(QPainter& painter, const QRectF& rect, const GlyphFormula& glyph,
                       bool dark) {
    const Formula formula = ToRuns(glyph);
    if (formula.empty()) return false;
    PaintFormula(painter, rect, formula, dark);
    return true;
}

QIcon CommandGlyph(const GlyphFormula& glyph, bool dark) {
    Formula formula = ToRuns(glyph);
    if (formula.empty()) return QIcon();
    // The lambda owns the runs, and the dark flag is fixed when the icon is made. A palette change
    // therefore needs new icons, which applyLook builds by calling this function again.
    return PaintedIcon([formula = std::move(formula), dark](QPainter& p, const QRectF& r) {
        PaintFormula(p, r, formula, dark);
    });
}

QIcon ToolBarGlyph(ToolGlyph which) {
    // Any value other than Clear gives the homepage picture.
    return PaintedIcon(which == ToolGlyph::Clear ? PaintFn(PaintClear) : PaintFn(PaintHomepage));
}

QIcon ApplicationIcon() {
    return PaintedIcon(PaintApplicationIcon);
}

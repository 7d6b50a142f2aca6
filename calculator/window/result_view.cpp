/*
 * Shows result text as a read-only, scrollable grid of fixed-width columns, with a caret, a
 * selection, keyboard and mouse movement, the clipboards and a screen-reader interface. Whenever
 * the lines change, linesChanged(first) must be called: it measures each line from `first` on (its
 * length in QChars and whether it is pure ASCII), updates the widest line, marks the offset table
 * stale and clamps the caret and anchor to the new text. Places are (line, column) positions;
 * screen readers use flat offsets, in which each line break counts as one character, and
 * ensureOffsets builds the table that converts between them only when it is first needed. Painting
 * converts only the visible columns of the visible lines to QString.
 */
#include "result_view.h"

#include "plain_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// A line of bytes below 0x80 has one column per byte, and its Latin-1 reading equals its UTF-8
// reading.
bool IsAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Columns [begin, end) of `line`; ASCII lines (nearly all) are cut without converting the
// rest of the line.
QString Columns(const std::string& line, bool ascii, qsizetype begin, qsizetype end) {
    // Byte offsets are columns here. Out-of-range columns are clamped, so they yield a shorter or
    // empty string: for the three-byte line "1 2", columns [2, 10) become [2, 3) and give "2".
    if (ascii) {
        const qsizetype size = static_cast<qsizetype>(line.size());
        begin = std::clamp<qsizetype>(begin, 0, size);
        end = std::clamp<qsizetype>(end, begin, size);
        return QString::fromLatin1(line.data() + begin, end - begin);
    }
    // Columns are QChar positions, so a character outside the Basic Multilingual Plane takes two
    // columns; the whole line is converted before it is cut.
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    begin = std::clamp<qsizetype>(begin, 0, text.size());
    end = std::clamp<qsizetype>(end, begin, text.size());
    return text.mid(begin, end - begin);
}

// Only space and tab count as blank, the same set that isBlankLine tests.
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// ---- the screen readers' view: a read-only multi-line text ----

// Which piece of text around an offset a screen reader asks for.
enum class Piece { Before, At, After };

// Presents the view to screen readers as read-only, multi-line, selectable text. Every offset here
// is a flat offset of the view, cut down to int because the interface uses int.
class ResultViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ResultViewAccessible(ResultView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Handing out this object as the text interface is what routes screen readers to the text
    // methods below.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // The whole text is read through the text interface, a piece at a time.
    QString text(QAccessible::Text t) const override {
        // The value is left empty so that a text of megabytes is never handed over in one piece;
        // readers get it through the offset methods.
        return t == QAccessible::Value ? QString() : QAccessibleWidget::text(t);
    }

    // There is at most one selection, index 0. It is reported in order because the anchor may lie
    // after the caret.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !view()->hasSelection()) return;
        const ResultView::Position anchor = view()->anchorPosition();
        const ResultView::Position caret = view()->cursorPosition();
        *start = Offset(std::min(anchor, caret));
        *end = Offset(std::max(anchor, caret));
    }
    int selectionCount() const override { return view()->hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Setting the cursor to where it already is puts the anchor on the caret, which removes the
    // selection.
    void removeSelection(int) override { view()->setCursorPosition(view()->cursorPosition()); }
    void setSelection(int, int start, int end) override {
        view()->setSelection(view()->positionOf(start), view()->positionOf(end));
    }
    int cursorPosition() const override { return Offset(view()->cursorPosition()); }
    void setCursorPosition(int position) override {
        view()->setCursorPosition(view()->positionOf(position));
    }
    // An end of -1 means the end of the text.
    QString text(int start, int end) const override {
        if (end < 0) end = characterCount();
        return view()->textBetween(view()->positionOf(start), view()->positionOf(end));
    }
    int characterCount() const override {
        return static_cast<int>(std::min<qsizetype>(view()->characterCount(), INT_MAX));
    }
    // rectOf gives viewport coordinates; screen readers expect screen coordinates.
    QRect characterRect(int offset) const override {
        const QRect r = view()->rectOf(view()->positionOf(offset));
        return QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Offset(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int) override { view()->scrollTo(view()->positionOf(start)); }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        return Around(Piece::Before, offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return Around(Piece::At, offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        return Around(Piece::After, offset, type, start, end);
    }

  private:
    ResultView* view() const { return static_cast<ResultView*>(widget()); }

    // The character, word, sentence or line before, at or after `offset`.  The Result text
    // may be megabytes long, so the standard algorithms run on the lines around the offset
    // (two on either side, and any blank lines beyond them: no word or sentence crosses a
    // line with text),
    // and the offsets they find are moved back into the whole text.
    QString Around(Piece piece, int offset, QAccessible::TextBoundaryType type, int* start,
                   int* end) const {
        // The whole text is the window whenever the view has no lines, in which case it is empty.
        const ResultView* v = view();
        // Without a boundary the piece is the whole text, and there is none before or after
        // it.  (The standard algorithm would not end for the pieces before and after.)
        if (type == QAccessible::NoBoundary) {
            *start = 0;
            *end = piece == Piece::At ? characterCount() : 0;
            return text(*start, *end);
        }
        // At the very end there is no sentence.  (The standard algorithm would not end.)
        if (piece == Piece::At && type == QAccessible::SentenceBoundary &&
            offset >= characterCount()) {
            *start = *end = characterCount();
            return QString();
        }
        ResultView::Position from{}, to = v->positionOf(characterCount());
        if (v->lineCount() > 0) {
            const std::size_t line = v->positionOf(offset).line;
            std::size_t first = line >= 2 ? line - 2 : 0;
            std::size_t last = std::min(v->lineCount() - 1, line + 2);
            // A run of blank lines is one stretch of white space: the window takes all of it
            // and the line with text beyond it.
            while (first > 0 && v->isBlankLine(first)) --first;
            while (last + 1 < v->lineCount() && v->isBlankLine(last)) ++last;
            from = {first, 0};
            // Ending at the start of the next line keeps the line break after `last` in the
            // window; on the final line the window ends at that line's end, as the text itself
            // does.
            to = last + 1 < v->lineCount() ? ResultView::Position{last + 1, 0}
                                           : ResultView::Position{last, v->lineLength(last)};
        }
        // `base` is where the window begins in the whole text. Offsets found in the window are
        // shifted by it, and a negative result, meaning nothing was found, is left as it is.
        const int base = Offset(from);
        const PlainText window(v->textBetween(from, to));
        const int local = offset - base;
        const QString found =
            piece == Piece::Before
                ? window.QAccessibleTextInterface::textBeforeOffset(local, type, start, end)
            : piece == Piece::At
                ? window.QAccessibleTextInterface::textAtOffset(local, type, start, end)
                : window.QAccessibleTextInterface::textAfterOffset(local, type, start, end);
        if (*start >= 0) *start += base;
        if (*end >= 0) *end += base;
        return found;
    }

    // Positions are clamped by offsetOf, and the result is capped at INT_MAX to fit the interface.
    int Offset(ResultView::Position p) const {
        return static_cast<int>(std::min<qsizetype>(view()->offsetOf(p), INT_MAX));
    }
};

// Answers only for objects whose class name is ResultView; any other widget keeps the default
// interface.
QAccessibleInterface* ResultViewAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ResultView") && object != nullptr && object->isWidgetType())
        return new ResultViewAccessible(static_cast<ResultView*>(object));
    return nullptr;
}

}  // namespace

ResultView::ResultView(const std::vector<std::string>& lines, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines) {
    // The factory is installed once per process, on the first construction; later views reuse it.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ResultViewAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
    // The view takes no typed input, so input methods are turned off.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The metrics must exist before linesChanged, since updateScrollBars divides by the line
    // height.
    updateMetrics();
    linesChanged(0);
}

// ---- content ----

void ResultView::linesChanged(std::size_t first) {
    // Lines before `first` keep their measurements. With 10 measured lines, 3 appended and
    // linesChanged(10) called, only the 3 new lines are measured. If the lines shrink to 5,
    // `first` becomes 5 and the tables are cut to 5.
    first = std::min({first, lengths_.size(), lines_.size()});
    lengths_.resize(first);
    ascii_.resize(first);
    lengths_.reserve(lines_.size());
    for (std::size_t i = first; i < lines_.size(); ++i) {
        const bool ascii = IsAscii(lines_[i]);
        ascii_.push_back(ascii);
        // The length is in UTF-16 units, the same unit Columns and the caret use.
        lengths_.push_back(
            ascii ? static_cast<qsizetype>(lines_[i].size())
                  : QString::fromUtf8(lines_[i].data(), static_cast<qsizetype>(lines_[i].size()))
                        .size());
    }
    // The widest line sets the horizontal scroll range.
    widest_ = lengths_.empty() ? 0 : *std::max_element(lengths_.begin(), lengths_.end());
    offsetsValid_ = false;
    // The caret and anchor may point past the new text. They are clamped, and the signals go out
    // only when this moved them.
    const Position caret = clamped(caret_), anchor = clamped(anchor_);
    const bool moved = caret != caret_ || anchor != anchor_;
    caret_ = caret;
    anchor_ = anchor;
    updateScrollBars();
    viewport()->update();
    if (moved) {
        emit cursorPositionChanged();
        emit selectionChanged();
    }
}

QString ResultView::lineText(std::size_t line) const {
    if (line >= lines_.size()) return QString();
    return QString::fromUtf8(lines_[line].data(), static_cast<qsizetype>(lines_[line].size()));
}

// A line beyond the end counts as blank, and so does an empty line.
bool ResultView::isBlankLine(std::size_t line) const {
    if (line >= lines_.size()) return true;
    const std::string& text = lines_[line];
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

qsizetype ResultView::lineLength(std::size_t line) const {
    return line < lengths_.size() ? lengths_[line] : 0;
}

// Lines are joined by '\n' with no break after the last one; the loop before it sizes the buffer
// so the join does not reallocate.
QString ResultView::toPlainText() const {
    std::size_t total = 0;
    for (const std::string& line : lines_) total += line.size() + 1;
    std::string text;
    text.reserve(total);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines_[i];
    }
    return QString::fromStdString(text);
}

QString ResultView::textBetween(Position a, Position b) const {
    a = clamped(a);
    b = clamped(b);
    if (b < a) std::swap(a, b);
    if (count() == 0 || a == b) return QString();
    if (a.line == b.line) return Columns(lines_[a.line], ascii_[a.line], a.column, b.column);
    QString text = Columns(lines_[a.line], ascii_[a.line], a.column, lengths_[a.line]);
    for (std::size_t i = a.line + 1; i < b.line; ++i) {
        text += QLatin1Char('\n');
        text += lineText(i);
    }
    text += QLatin1Char('\n');
    text += Columns(lines_[b.line], ascii_[b.line], 0, b.column);
    return text;
}

// ---- caret and selection ----

ResultView::Position ResultView::clamped(Position p) const {
    // With no lines every position is {0, 0}; otherwise the line is capped at the last line and
    // the column at that line's length.
    if (count() == 0) return {};
    p.line = std::min(p.line, count() - 1);
    p.column = std::clamp<qsizetype>(p.column, 0, lengths_[p.line]);
    return p;
}

void ResultView::setSelection(Position anchor, Position cursor) {
    anchor = clamped(anchor);
    cursor = clamped(cursor);
    // Repaints, accessibility events and signals happen only when the anchor or caret actually
    // moved.
    const bool caretMoved = cursor != caret_;
    const bool selectionMoved = anchor != anchor_ || caretMoved;
    anchor_ = anchor;
    caret_ = cursor;
    if (!selectionMoved) return;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, static_cast<int>(offsetOf(caret_)));
        QAccessible::updateAccessibility(&moved);
        const auto [a, b] = std::minmax(anchor_, caret_);
        QAccessibleTextSelectionEvent selected(this, static_cast<int>(offsetOf(a)),
                                               static_cast<int>(offsetOf(b)));
        QAccessible::updateAccessibility(&selected);
    }
    if (caretMoved) emit cursorPositionChanged();
    emit selectionChanged();
}

QString ResultView::selectedText() const {
    return textBetween(anchor_, caret_);
}

void ResultView::copy() {
    if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void ResultView::selectAll() {
    if (count() == 0) return;
    // The end of the selection is the last line's end; like a mouse selection, it is also put on
    // the selection clipboard.
    setSelection({}, {count() - 1, lengths_.back()});
    copyToSelectionClipboard();
}

void ResultView::copyToSelectionClipboard() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The selection clipboard is used only on platforms that have one.
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void ResultView::moveCaret(Position to, bool extend) {
    // Without `extend` the anchor goes to the target too, so any selection collapses.
    setSelection(extend ? anchor_ : clamped(to), to);
    ensureCursorVisible();
}

// The run of blanks or of other characters that holds column p (the last one at the line's
// end), as [start, end) columns.
std::pair<qsizetype, qsizetype> ResultView::wordAround(Position p) const {
    // For "12  34", column 3 is blank, and the run spreads to columns [2, 4). At column 6, the
    // line's end, the last character is used, giving [4, 6). An empty line gives an empty run at
    // the column.
    const QString text = lineText(p.line);
    if (text.isEmpty()) return {p.column, p.column};
    const qsizetype at = std::min(p.column, text.size() - 1);
    const bool blank = IsBlank(text[at]);
    qsizetype start = at, end = at;
    while (start > 0 && IsBlank(text[start - 1]) == blank) --start;
    while (end < text.size() && IsBlank(text[end]) == blank) ++end;
    return {start, end};
}

// ---- geometry ----

void ResultView::updateMetrics() {
    const QFontMetricsF fm(font());
    // Every column is drawn and hit-tested at the width of '0'. Both metrics are kept at 1 or more
    // because they are used as divisors.
    columnWidth_ = std::max<qreal>(1.0, fm.horizontalAdvance(QLatin1Char('0')));
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(fm.lineSpacing())));
    ascent_ = static_cast<int>(std::ceil(fm.ascent()));
}

int ResultView::visibleLineCount() const {
    // The margin counts once here. At least one line is treated as visible, so paging and
    // scrolling always move.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

void ResultView::updateScrollBars() {
    const int visible = visibleLineCount();
    const qsizetype lines = static_cast<qsizetype>(count());
    QScrollBar* v = verticalScrollBar();
    // The vertical bar counts lines: with 100 lines and 30 visible its range is 0 to 70. The
    // horizontal bar counts pixels.
    v->setRange(0, static_cast<int>(std::clamp<qsizetype>(lines - visible, 0, INT_MAX)));
    v->setPageStep(visible);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    // The extra 2 pixels leave room for the caret after the widest line.
    const qreal content = static_cast<qreal>(widest_) * columnWidth_ + 2 * kMargin + 2;
    const qreal over = content - viewport()->width();
    h->setRange(0, static_cast<int>(std::clamp<qreal>(std::ceil(over), 0, INT_MAX)));
    h->setPageStep(viewport()->width());
    h->setSingleStep(static_cast<int>(std::ceil(columnWidth_)) * 2);
}

QRect ResultView::rectOf(Position p) const {
    // The rectangle is in viewport coordinates and may lie outside the viewport for scrolled-off
    // places.
    const qreal x = kMargin - horizontalScrollBar()->value() + p.column * columnWidth_;
    const int y = kMargin + (static_cast<int>(p.line) - verticalScrollBar()->value()) * lineHeight_;
    return QRect(static_cast<int>(std::floor(x)), y, static_cast<int>(std::ceil(columnWidth_)),
                 lineHeight_);
}

QRect ResultView::cursorRect() const {
    QRect r = rectOf(caret_);
    r.setWidth(1);
    return r;
}

ResultView::Position ResultView::positionAt(const QPoint& point) const {
    if (count() == 0) return {};
    // Points above or below the text are clamped to the first or last line.
    const qsizetype row =
        verticalScrollBar()->value() +
        static_cast<qsizetype>(std::floor(static_cast<qreal>(point.y() - kMargin) / lineHeight_));
    const std::size_t line = static_cast<std::size_t>(
        std::clamp<qsizetype>(row, 0, static_cast<qsizetype>(count()) - 1));
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    // Rounding picks the nearest boundary between columns: with columns 8 pixels wide, x = 13
    // gives 1.625, which rounds to column 2, after the character that was clicked.
    const qsizetype column = static_cast<qsizetype>(std::llround(x / columnWidth_));
    return clamped({line, column});
}

void ResultView::scrollTo(Position p) {
    p = clamped(p);
    QScrollBar* v = verticalScrollBar();
    const int line = static_cast<int>(std::min<std::size_t>(p.line, INT_MAX));
    const int visible = visibleLineCount();
    // Each bar scrolls only as far as needed to bring the position to the nearest edge.
    if (line < v->value())
        v->setValue(line);
    else if (line >= v->value() + visible)
        v->setValue(line - visible + 1);
    QScrollBar* h = horizontalScrollBar();
    const int x = static_cast<int>(std::floor(p.column * columnWidth_));
    const int width = viewport()->width() - 2 * kMargin;
    if (x < h->value())
        h->setValue(x);
    else if (x + columnWidth_ > h->value() + width)
        h->setValue(static_cast<int>(std::ceil(x + columnWidth_ - width)));
}

void ResultView::ensureCursorVisible() {
    scrollTo(caret_);
}

void ResultView::moveCursorToEnd() {
    if (count() == 0) return;
    const Position end{count() - 1, lengths_.back()};
    setSelection(end, end);
    ensureCursorVisible();
}

// ---- offsets ----

void ResultView::ensureOffsets() const {
    // offsets_[i] is where line i starts in the flat text, and each line break counts as one
    // character. Lengths 3, 0 and 5 give starts 0, 4 and 5 and a character count of 10. The table
    // is stale after each linesChanged.
    if (offsetsValid_) return;
    offsets_.resize(lengths_.size());
    qsizetype offset = 0;
    for (std::size_t i = 0; i < lengths_.size(); ++i) {
        offsets_[i] = offset;
        offset += lengths_[i] + 1;
    }
    offsetsValid_ = true;
}

qsizetype ResultView::characterCount() const {
    if (count() == 0) return 0;
    ensureOffsets();
    return offsets_.back() + lengths_.back();
}

qsizetype ResultView::offsetOf(Position p) const {
    if (count() == 0) return 0;
    p = clamped(p);
    ensureOffsets();
    return offsets_[p.line] + p.column;
}

ResultView::Position ResultView::positionOf(qsizetype offset) const {
    if (count() == 0) return {};
    ensureOffsets();
    offset = std::clamp<qsizetype>(offset, 0, characterCount());
    const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
    const std::size_t line = static_cast<std::size_t>(std::distance(offsets_.begin(), after)) - 1;
    return clamped({line, offset - offsets_[line]});
}

// ---- events ----

bool ResultView::event(QEvent* event) {
    // Accepting the override makes Qt deliver these keys to keyPressEvent instead of firing a
    // window shortcut bound to them.
    if (event->type() == QEvent::ShortcutOverride) {
        // The view's own keys are not taken by the window's shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll ||
            key->key() == Qt::Key_Home || key->key() == Qt::Key_End) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) {
        // From the keyboard the menu opens at the caret, in the viewport's coordinates as a
        // mouse-opened menu is.  A caret scrolled out of sight is brought into view first, so
        // the menu and its "Copy Result As" act on the caret's result, not the view's middle.
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // The keyboard path is taken over only when the owner handles customContextMenuRequested;
        // otherwise the base class handles the event.
        if (menu->reason() == QContextMenuEvent::Keyboard &&
            contextMenuPolicy() == Qt::CustomContextMenu) {
            ensureCursorVisible();
            const QRect caret = cursorRect();
            const QPoint at(std::clamp(caret.center().x(), 0, viewport()->width() - 1),
                            std::clamp(caret.center().y(), 0, viewport()->height() - 1));
            emit customContextMenuRequested(at);
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ResultView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QRect area = event->rect();
    const QPalette& pal = palette();
    const int first = verticalScrollBar()->value();
    const int shift = horizontalScrollBar()->value();
    // Only the visible columns are converted and drawn, with one column of slack on the left and
    // three on the right for partly visible cells.
    const qsizetype firstColumn =
        std::max<qsizetype>(0, static_cast<qsizetype>((shift - kMargin) / columnWidth_) - 1);
    const qsizetype columns = static_cast<qsizetype>(viewport()->width() / columnWidth_) + 3;
    const auto [selFrom, selTo] = std::minmax(anchor_, caret_);
    const bool selecting = hasSelection();
    auto xOf = [&](qsizetype column) { return kMargin - shift + column * columnWidth_; };

    // Lines are walked from the top visible line until they fall below the area to repaint.
    for (std::size_t line = static_cast<std::size_t>(first);
         line < count() &&
         kMargin + (static_cast<int>(line) - first) * lineHeight_ < area.bottom() + 1;
         ++line) {
        const int y = kMargin + (static_cast<int>(line) - first) * lineHeight_;
        if (y + lineHeight_ <= area.top()) continue;
        const qsizetype length = lengths_[line];
        const qsizetype from = std::min(firstColumn, length);
        const qsizetype to = std::min(firstColumn + columns, length);
        // The selected columns of this line; a selected line end shows as one more column.
        qsizetype s0 = 0, s1 = 0;
        if (selecting && line >= selFrom.line && line <= selTo.line) {
            s0 = line == selFrom.line ? selFrom.column : 0;
            // A column of length + 1 highlights the line break of a line whose selection runs on
            // to the next line.
            s1 = line == selTo.line ? selTo.column : length + 1;
        }
        if (s1 > s0) {
            const qreal left = xOf(std::max(s0, firstColumn));
            const qreal right = xOf(std::min(s1, firstColumn + columns));
            if (right > left)
                painter.fillRect(QRectF(left, y, right - left, lineHeight_),
                                 pal.brush(QPalette::Highlight));
        }
        auto draw = [&](qsizetype a, qsizetype b, QPalette::ColorRole role) {
            a = std::clamp(a, from, to);
            b = std::clamp(b, a, to);
            if (b <= a) return;
            painter.setPen(pal.color(role));
            painter.drawText(QPointF(xOf(a), y + ascent_),
                             Columns(lines_[line], ascii_[line], a, b));
        };
        // The text before the selection, inside it and after it is drawn in its own colour; draw
        // clamps each piece to the visible columns and skips empty ones.
        draw(from, s0, QPalette::Text);
        draw(s0, s1, QPalette::HighlightedText);
        draw(std::max(s1, from), to, QPalette::Text);
        if (s1 <= s0) draw(from, to, QPalette::Text);
    }
    // The caret shows where the focus is, also in an empty box.
    if (hasFocus()) {
        const QRect caret = cursorRect();
        if (caret.intersects(area)) painter.fillRect(caret, pal.brush(QPalette::Text));
    }
}

void ResultView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ResultView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollBars();
        viewport()->update();
    }
}

// Painting reads the scroll bar values directly, so a scroll only needs a repaint, not a pixel
// shift.
void ResultView::scrollContentsBy(int, int) {
    viewport()->update();
}

void ResultView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // With no lines there is nowhere to move, so the key is passed on to the window.
    if (count() == 0) {
        event->ignore();
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool word = event->modifiers().testFlag(Qt::ControlModifier);
    const std::size_t last = count() - 1;
    Position p = caret_;
    bool vertical = false;
    switch (event->key()) {
        case Qt::Key_Left:
            // A plain Left with a selection puts the caret at the selection's start instead of
            // moving it.
            if (!extend && hasSelection() && !word) {
                p = std::min(anchor_, caret_);
            } else if (p.column > 0) {
                // Ctrl+Left goes to the start of the run holding the column before the caret; at
                // column 0 the caret moves to the end of the previous line.
                p.column = word ? wordAround({p.line, p.column - 1}).first : p.column - 1;
            } else if (p.line > 0) {
                p = {p.line - 1, lengths_[p.line - 1]};
            }
            break;
        case Qt::Key_Right:
            if (!extend && hasSelection() && !word) {
                p = std::max(anchor_, caret_);
            } else if (p.column < lengths_[p.line]) {
                p.column = word ? wordAround(p).second : p.column + 1;
            } else if (p.line < last) {
                p = {p.line + 1, 0};
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const std::size_t page = static_cast<std::size_t>(visibleLineCount());
            const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
            const std::size_t step =
                event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : page;
            // The goal column survives short lines: a caret at column 20 moving up onto a 5-column
            // line stops at 5, then comes back to column 20 on a longer line below.
            p.line = up ? (p.line > step ? p.line - step : 0) : std::min(last, p.line + step);
            if (goalColumn_ < 0) goalColumn_ = caret_.column;
            p.column = goalColumn_;
            vertical = true;
            // Page keys also scroll the view by a page, so the caret keeps its place on screen.
            if (step > 1) {
                QScrollBar* v = verticalScrollBar();
                v->setValue(v->value() + (up ? -1 : 1) * static_cast<int>(page));
            }
            break;
        }
        case Qt::Key_Home:
            p = word ? Position{} : Position{p.line, 0};
            break;
        case Qt::Key_End:
            p = word ? Position{last, lengths_[last]} : Position{p.line, lengths_[p.line]};
            break;
        default:
            event->ignore();  // Esc, Tab and the rest belong to the window
            return;
    }
    // Vertical keys keep the goal column across the move; every other key clears it to -1.
    const qsizetype goal = goalColumn_;
    moveCaret(p, extend);
    goalColumn_ = vertical ? goal : -1;
    // A selection grown with Shift goes to the selection clipboard, as a mouse selection does.
    if (extend) copyToSelectionClipboard();
}

void ResultView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    goalColumn_ = -1;
    // `dragging_` lets mouse moves extend the selection only for a press that began in the view.
    dragging_ = true;
    moveCaret(positionAt(event->position().toPoint()),
              event->modifiers().testFlag(Qt::ShiftModifier));
}

void ResultView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !event->buttons().testFlag(Qt::LeftButton)) return;
    moveCaret(positionAt(event->position().toPoint()), true);
}

void ResultView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        // The selection goes to the selection clipboard once the drag ends, not on every move.
        copyToSelectionClipboard();
    }
}

void ResultView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Position at = positionAt(event->position().toPoint());
    // A double click selects the run of blanks or of other characters under the pointer, within
    // one line.
    const auto [start, end] = wordAround(at);
    setSelection({at.line, start}, {at.line, end});
    copyToSelectionClipboard();
}

void ResultView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is drawn only while the view has focus, so a focus change needs a repaint.
    viewport()->update();
}

void ResultView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QVariant ResultView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Input methods expect the caret's rectangle in the widget's coordinates, while cursorRect
    // gives it in the viewport's.
    if (query == Qt::ImCursorRectangle)
        return QRect(viewport()->mapTo(this, cursorRect().topLeft()), cursorRect().size());
    return QAbstractScrollArea::inputMethodQuery(query);
}

// The Result box: a read-only view of the calculator's Result lines.  It shows the lines the
// core keeps (no copy of them), paints only the characters that are on screen and adds new
// lines in constant time per line, so an automatic run that appends megabytes of rows
// thousands of characters long never holds up the window.  It offers what a read-only text
// box offers: a caret, selection by mouse and keyboard, copying (also to the X11 selection),
// a pop-up menu, scrolling in both directions and a text interface for screen readers.
//
// Positions are (line, column); a column counts UTF-16 units of the line's text (for the
// plain Latin text of results, characters).  The font is fixed-pitch, so every column has the
// same width.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <algorithm>
#include <compare>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class ResultView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    struct Position {
        std::size_t line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position&) const = default;
    };

    // Shows `lines`, which must outlive the view; the owner tells of every change.
    explicit ResultView(const std::vector<std::string>& lines, QWidget* parent = nullptr);

    // The lines from `first` on are new or changed; those before it are as they were.  Keeps
    // the caret and the selection where they still exist.
    void linesChanged(std::size_t first);

    // ---- content ----
    std::size_t lineCount() const { return lines_.size(); }
    bool isEmpty() const { return lines_.empty() || (lines_.size() == 1 && lines_[0].empty()); }
    bool isReadOnly() const { return true; }
    QString lineText(std::size_t line) const;
    // The whole text, lines joined by '\n'.
    QString toPlainText() const;
    // Whether line `line` holds nothing but blanks.
    bool isBlankLine(std::size_t line) const;
    // The length of line `line` in columns.
    qsizetype lineLength(std::size_t line) const;

    // ---- caret and selection ----
    Position cursorPosition() const { return caret_; }
    Position anchorPosition() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    // Moves the caret to `cursor`, selecting from `anchor` (the same position: no selection).
    void setSelection(Position anchor, Position cursor);
    void setCursorPosition(Position position) { setSelection(position, position); }
    QString selectedText() const;
    // The text from `a` to `b` (in either order), lines joined by '\n'.
    QString textBetween(Position a, Position b) const;
    // The position nearest to `point` (viewport coordinates) and the line under it.
    Position positionAt(const QPoint& point) const;
    // The caret's rectangle in viewport coordinates.
    QRect cursorRect() const;
    QRect rectOf(Position position) const;
    // Scrolls so that `position` is in view.
    void scrollTo(Position position);
    // Scrolls so that the caret is in view.
    void ensureCursorVisible();
    // Moves the caret to the end of the text and scrolls it into view.
    void moveCursorToEnd();

    // ---- text offsets (for screen readers): one offset per column, plus one per line end ----
    qsizetype characterCount() const;
    qsizetype offsetOf(Position position) const;
    Position positionOf(qsizetype offset) const;

    // Width of one column and height of one line, in pixels.
    qreal columnWidth() const { return columnWidth_; }
    int lineHeight() const { return lineHeight_; }
    static constexpr int kMargin = 4;

  public slots:
    void copy();
    void selectAll();

  signals:
    void selectionChanged();
    void cursorPositionChanged();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  private:
    void updateMetrics();
    void updateScrollBars();
    // Moves the caret, keeping the anchor when `extend` is set.
    void moveCaret(Position to, bool extend);
    Position clamped(Position p) const;
    std::pair<qsizetype, qsizetype> wordAround(Position p) const;
    int visibleLineCount() const;
    // The lines the view has measured (all of them, once the owner told of its change).
    std::size_t count() const { return std::min(lines_.size(), lengths_.size()); }
    void copyToSelectionClipboard() const;
    // The lines' start offsets, rebuilt on demand after a change.
    void ensureOffsets() const;

    const std::vector<std::string>& lines_;
    std::vector<qsizetype> lengths_;  // columns per line
    std::vector<bool> ascii_;         // whether a line is all ASCII (a column is a byte)
    qsizetype widest_ = 0;
    Position caret_, anchor_;
    // The caret's column when it moves up and down through shorter lines.
    qsizetype goalColumn_ = -1;
    bool dragging_ = false;
    qreal columnWidth_ = 8;
    int lineHeight_ = 16;
    int ascent_ = 12;
    mutable std::vector<qsizetype> offsets_;  // offset of each line's first column
    mutable bool offsetsValid_ = false;
};

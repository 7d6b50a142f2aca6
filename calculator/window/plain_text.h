// A plain string as an accessible text: the standard algorithms that find characters,
// words, sentences and lines (the default implementations of QAccessibleTextInterface) run
// on it.  The Result view runs them on the lines around an offset.
#pragma once

#include <QAccessibleTextInterface>
#include <QRect>
#include <QString>
#include <utility>

class PlainText : public QAccessibleTextInterface {
  public:
    explicit PlainText(QString text) : text_(std::move(text)) {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return text_.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }

  private:
    QString text_;
};

// Matrices in and out of the window: a matrix file opened or dropped into box A or B, and
// the result under the cursor copied for spreadsheets, Octave, NumPy or LaTeX.
#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "main_window.h"
#include "matrix_io.h"
#include "result_view.h"

namespace {

struct CopyFormat {
    ExportFormat format;
    const char* text;
};

// The items of "Copy Result As", in their order.
constexpr CopyFormat kCopyFormats[] = {
    {ExportFormat::Tsv, QT_TRANSLATE_NOOP("MainWindow", "Tab-separated")},
    {ExportFormat::Csv, QT_TRANSLATE_NOOP("MainWindow", "CSV")},
    {ExportFormat::Octave, QT_TRANSLATE_NOOP("MainWindow", "Octave/MATLAB")},
    {ExportFormat::NumPy, QT_TRANSLATE_NOOP("MainWindow", "NumPy")},
    {ExportFormat::LaTeX, QT_TRANSLATE_NOOP("MainWindow", "LaTeX")},
};

// The one local file a drag carries, or an empty text when it carries none or several.
QString DraggedFile(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

}  // namespace

// ---- opening a matrix file ----

void MainWindow::openIntoA() {
    openInto(richEdit1_, tr("Open into A"));
}

void MainWindow::openIntoB() {
    openInto(richEdit2_, tr("Open into B"));
}

void MainWindow::openInto(QPlainTextEdit* box, const QString& title) {
    if (isRunning()) return;  // the menu items are disabled then
    const std::optional<QString> path = chooseOpenPath_ ? chooseOpenPath_(title) : std::nullopt;
    if (path) openMatrixFile(box, *path);
}

bool MainWindow::openMatrixFile(QPlainTextEdit* box, const QString& path) {
    if (isRunning() || (box != richEdit1_ && box != richEdit2_)) return false;
    std::string text;
    std::optional<QString> error;
    dispatch(
        [&] {
            text = ReadMatrixFileAsBoxText(QFile::encodeName(path).toStdString(),
                                           form_.DecimalSeparator);
        },
        error);
    if (error) {
        reportError(*error);
        return false;
    }
    // Replacing the text through a cursor keeps the box's undo history: Ctrl+Z brings the
    // text from before the file back.
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(QString::fromStdString(text));
    cursor.endEditBlock();
    box->moveCursor(QTextCursor::Start);
    box->ensureCursorVisible();
    showNotice(tr("Opened %1 into %2.")
                   .arg(QFileInfo(path).fileName(), box == richEdit1_ ? tr("A") : tr("B")));
    return true;
}

// A single local file dragged over box A or B is offered to it (the box's own text drop
// handles everything else); it is refused while a run is under way.
bool MainWindow::matrixDropEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    QPlainTextEdit* box = nullptr;
    for (QPlainTextEdit* b : {richEdit1_, richEdit2_})
        if (watched == b || watched == b->viewport()) box = b;
    if (box == nullptr) return false;
    auto* drop = static_cast<QDropEvent*>(event);  // DragEnter and DragMove derive from it
    const QString file = DraggedFile(drop->mimeData());
    if (file.isEmpty()) {
        // Addresses that are not one local file are not text to type into a box either.
        if (drop->mimeData() == nullptr || !drop->mimeData()->hasUrls()) return false;
        drop->ignore();
        return true;
    }
    if (isRunning() || !box->isEnabled()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        activateWindow();
        openMatrixFile(box, file);
    }
    return true;
}

// ---- the results in the Result box ----

void MainWindow::recordResult(std::size_t first, const Lines& lines) {
    if (!form_.LastResult || first >= lines.size()) return;
    ResultRecord record;
    record.firstLine = first;
    record.lineCount = lines.size() - first;
    record.label = lines[first];
    if (record.label.ends_with('=')) record.label.pop_back();
    record.value = *form_.LastResult;
    record.scale = form_.PrecisionScale;
    records_.push_back(std::move(record));
}

void MainWindow::forgetResults() {
    records_.clear();
    records_.shrink_to_fit();
    menuLine_.reset();
}

const MainWindow::ResultRecord* MainWindow::resultAt(std::size_t line) const {
    // The records are in the order of their lines.
    const auto after =
        std::upper_bound(records_.begin(), records_.end(), line,
                         [](std::size_t l, const ResultRecord& r) { return l < r.firstLine; });
    if (after == records_.begin()) return nullptr;
    const ResultRecord& r = *std::prev(after);
    return line < r.firstLine + r.lineCount ? &r : nullptr;
}

void MainWindow::buildCopyAsMenu(QMenu* parent) {
    copyAsMenu_ = parent->addMenu(tr("Copy Result As"));
    copyAsMenu_->setToolTipsVisible(true);
    for (const CopyFormat& f : kCopyFormats) {
        const ExportFormat format = f.format;
        QAction* a =
            copyAsMenu_->addAction(tr(f.text), this, [this, format] { copyResultAs(format); });
        copyAsActions_[format] = a;
    }
    copyAsMenu_->addSeparator();
    fullPrecisionAction_ = copyAsMenu_->addAction(tr("Full precision"));
    fullPrecisionAction_->setCheckable(true);
    fullPrecisionAction_->setToolTip(
        tr("The shortest decimals that read back to the exact values, instead of the values "
           "as shown"));
}

QAction* MainWindow::copyResultAsAction(ExportFormat format) const {
    const auto it = copyAsActions_.find(format);
    return it == copyAsActions_.end() ? nullptr : it->second;
}

void MainWindow::copyResultAs(ExportFormat format) {
    const std::size_t line = menuLine_.value_or(richEdit3_->cursorPosition().line);
    const ResultRecord* record = resultAt(line);
    if (record == nullptr) {
        showNotice(tr("Nothing to copy: put the cursor into a result."));
        return;
    }
    ExportOptions options;
    options.fullPrecision = fullPrecisionAction_->isChecked();
    options.scale = record->scale;
    options.sep = form_.DecimalSeparator;
    std::string text;
    std::optional<QString> error;
    dispatch([&] { text = ExportResult(ExportOf(record->label, record->value), format, options); },
             error);
    if (error) {
        reportError(*error);
        return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QString name;
    for (const CopyFormat& f : kCopyFormats)
        if (f.format == format) name = tr(f.text);
    showNotice(tr("Copied %1 as %2.").arg(QString::fromStdString(record->label), name));
}

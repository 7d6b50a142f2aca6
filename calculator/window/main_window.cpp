#include "main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSessionManager>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "auto_run.h"
#include "contrast.h"
#include "glyphs.h"
#include "result_file.h"
#include "result_view.h"
#include "thread_pool.h"

#ifndef QUILLMARK_HOMEPAGE
#define QUILLMARK_HOMEPAGE ""
#endif
#ifndef QUILLMARK_VERSION
#define QUILLMARK_VERSION "unknown"
#endif
#ifndef QUILLMARK_BUILD
#define QUILLMARK_BUILD ""
#endif
#ifndef QUILLMARK_LICENSE
#define QUILLMARK_LICENSE ""
#endif

namespace {

// Runs on each worker of the window's pool as it starts: the workers compute at a lower
// scheduling priority than the window's thread, so that on a machine whose cores are all
// computing the window still paints and answers at once.  (Linux schedules threads one by
// one; elsewhere the workers keep the normal priority.)
void LowerThreadPriority() {
#if defined(__linux__)
    errno = 0;
    // Failure (not allowed here) only leaves the priority as it was.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

const QColor kSkyBlue(0xa6, 0xca, 0xf0);
const QColor kMaroon(0x80, 0x00, 0x00);

// The group titles of the two matrix boxes; errors name their box by them.
constexpr char kGroupA[] = "Matrix(A)";
constexpr char kGroupB[] = "Matrix(B)";

QFont ArialFont(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    return f;
}

// The Result box lays its numbers out in fixed-width cells, so it needs a monospaced face.
QFont ResultFont() {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(13);
    // Result lines are plain Latin text, often thousands of characters long: laying them
    // out without shaping and kerning makes painting a screenful several times cheaper.
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setKerning(false);
    return f;
}

QString FromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A widget filled with a soft vertical gradient: the background pictures behind the window
// and the side panels.
class GradientPanel : public QWidget {
  public:
    explicit GradientPanel(QWidget* parent) : QWidget(parent) {}

    void setColors(QColor top, QColor bottom) {
        top_ = top;
        bottom_ = bottom;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, top_);
        g.setColorAt(1, bottom_);
        p.fillRect(rect(), g);
    }

  private:
    QColor top_, bottom_;
};

// The 8-pixel separator of the tool bar: an etched vertical line.
class ToolBarGap : public QWidget {
  public:
    explicit ToolBarGap(QWidget* parent) : QWidget(parent) { setFixedSize(8, 25); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(3, 3, 3, height() - 4);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(4, 3, 4, height() - 4);
    }
};

// A grid button.  A click leaves the focus where it was (in the box being edited); Tab
// reaches it, and then Space or Enter presses it.  The focus shows as a frame in the
// palette's highlight colour whatever the style draws.
class CommandButton : public QToolButton {
  public:
    explicit CommandButton(QWidget* parent) : QToolButton(parent) { setFocusPolicy(Qt::TabFocus); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const auto mods = event->modifiers() & ~Qt::KeypadModifier;
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier) {
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QToolButton::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// File → Exit.  Its Esc key first asks `escape`, which may deal with the key itself (while a
// command runs Esc must not close the window); Ctrl+Q and the menu item always exit.
class ExitAction : public QAction {
  public:
    ExitAction(const QString& text, QObject* parent, std::function<bool()> escape)
        : QAction(text, parent), escape_(std::move(escape)) {}

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut &&
            static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape) && escape_ &&
            escape_())
            return true;
        return QAction::event(event);
    }

  private:
    std::function<bool()> escape_;
};

QPlainTextEdit* MakeBox(QWidget* parent, const QRect& geometry, const QFont& font) {
    auto* box = new QPlainTextEdit(parent);
    box->setGeometry(geometry);
    box->setFont(font);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab moves on to the next control; a pasted tab still separates fields.
    box->setTabChangesFocus(true);
    return box;
}

QGroupBox* MakeGroup(const QString& title, const char* name, QWidget* parent,
                     const QRect& geometry) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(geometry);
    group->setFont(ArialFont(13));
    return group;
}

// A box's text as form lines: one line per text block, UTF-8.
Lines BoxLines(const QPlainTextEdit* box) {
    Lines lines;
    const QTextDocument* doc = box->document();
    lines.reserve(static_cast<std::size_t>(doc->blockCount()));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text().toStdString());
    return lines;
}

QString JoinLines(const Lines& lines, std::size_t from) {
    std::string text;
    std::size_t total = 0;
    for (std::size_t i = from; i < lines.size(); ++i) total += lines[i].size() + 1;
    text.reserve(total);
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (i > from) text += '\n';
        text += lines[i];
    }
    return QString::fromStdString(text);
}

// The decimal separator of the user's locale; '.' when it is not a single ASCII character.
char LocaleDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point[0].unicode() > 32 && point[0].unicode() < 127)
        return static_cast<char>(point[0].unicode());
    return '.';
}

std::optional<QString> AskSavePath(QWidget* parent) {
    QFileDialog dialog(parent, QObject::tr("Save Result"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Text File(*.txt)"), QStringLiteral("Rtf File(*.rtf)"),
                           QStringLiteral("All File(*.*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> AskOpenPath(QWidget* parent, const QString& title) {
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QObject::tr("Matrix files (*.txt *.csv *.tsv *.mtx)"), QObject::tr("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// "Clear (F8)": a hint with the keys that do the same.
QString WithKeys(const QString& hint, const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& k : keys) names << k.toString(QKeySequence::NativeText);
    return names.isEmpty() ? hint : hint + QStringLiteral(" (") + names.join(", ") + ')';
}

}  // namespace

// ---- construction ----

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    // The application object sets the C library's locale from the environment; the core
    // formats and reads numbers with its own decimal separator and must see the C rules.
    std::setlocale(LC_NUMERIC, "C");
    form_.DecimalSeparator = LocaleDecimalSeparator();
    pool_ = std::make_unique<ThreadPool>(ThreadPool::DefaultThreads(), LowerThreadPriority);
    form_.Pool = pool_.get();
    form_.OnBusyChanged = [this](bool busy) {
        // The automatic run empties the Result box right after it turns busy.  The busy
        // cursor stays until the run's lines are shown, so the end of the run is left to
        // the end of the job.
        if (!busy) return;
        resultCleared_ = true;
        setBusy(true);
    };
    validPrecision_ = QString::fromStdString(form_.ComboBox1);

    presentError_ = [this](const QString& message) {
        QMessageBox::critical(this, windowTitle(), message, QMessageBox::Ok);
    };
    chooseSavePath_ = [this] { return AskSavePath(this); };
    chooseOpenPath_ = [this](const QString& title) { return AskOpenPath(this, title); };
    openUrl_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    setWindowTitle(QStringLiteral("Quillmark"));
    setWindowIcon(ApplicationIcon());
    setFont(ArialFont(13));
    setContextMenuPolicy(Qt::PreventContextMenu);  // no tool bar toggling menu

    buildMenus();
    buildToolBar();
    buildPanels();
    buildStatusBar();
    buildTabOrder();
    applyLook();

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &MainWindow::showProgress);
    // A command that ends within about 100 ms never shows the busy cursor.
    busyDelay_ = new QTimer(this);
    busyDelay_->setSingleShot(true);
    busyDelay_->setInterval(100);
    connect(busyDelay_, &QTimer::timeout, this, [this] {
        if (isRunning()) setBusy(true);
    });

    // The window keeps its designed size: no resizing, no maximising.
    setFixedSize(kClientWidth, kClientHeight);

    restoreWork();
    // A file dropped on box A or B is opened into it.  The box's viewport receives the drag.
    for (QPlainTextEdit* box : {richEdit1_, richEdit2_}) {
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
    }
    // The desktop's palette can change while the window is open (a switch to a dark theme).
    qApp->installEventFilter(this);
    // A logout ends the program without closing the window first.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { saveWork(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveWork);
}

MainWindow::~MainWindow() {
    endJobNow();
    if (busy_) QApplication::restoreOverrideCursor();
}

QString MainWindow::homePage() {
    return QStringLiteral(QUILLMARK_HOMEPAGE);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & grown) {
        setWindowState(windowState() & ~grown);
        resize(kClientWidth, kClientHeight);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) applyLook();
    if (watched != qApp && matrixDropEvent(watched, event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    endJobNow();
    saveWork();
    QMainWindow::closeEvent(event);
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setFixedHeight(20);
    QMenu* file = bar->addMenu(tr("&File"));
    file->setToolTipsVisible(true);
    openIntoAAction_ = file->addAction(tr("Open into &A…"), this, &MainWindow::openIntoA);
    openIntoAAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openIntoAAction_->setToolTip(tr("Read a matrix file (text, CSV, TSV, Matrix Market) into A"));
    openIntoBAction_ = file->addAction(tr("Open into &B…"), this, &MainWindow::openIntoB);
    openIntoBAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    openIntoBAction_->setToolTip(tr("Read a matrix file (text, CSV, TSV, Matrix Market) into B"));
    file->addSeparator();
    saveAction_ = file->addAction(tr("&Save…"), this, &MainWindow::saveResult);
    saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    clearAction_ = file->addAction(tr("&Clear"), this, &MainWindow::clearResult);
    clearAction_->setShortcut(QKeySequence(Qt::Key_F8));
    clearAction_->setIcon(ToolBarGlyph(ToolGlyph::Clear));
    resetAction_ = file->addAction(tr("&Reset"), this, &MainWindow::resetWork);
    resetAction_->setToolTip(tr("Put the start contents back into every box"));
    file->addSeparator();
    exitAction_ = new ExitAction(tr("E&xit"), this, [this] { return escapePressed(); });
    exitAction_->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    exitAction_->setToolTip(WithKeys(tr("Exit"), exitAction_->shortcuts()));
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
    file->addAction(exitAction_);

    QMenu* help = bar->addMenu(tr("&Help"));
    manualAction_ = help->addAction(tr("&Manual"), this, &MainWindow::openManual);
    manualAction_->setShortcut(QKeySequence(Qt::Key_F1));
    homepageAction_ = help->addAction(tr("&Homepage"), this, &MainWindow::openHomepage);
    homepageAction_->setIcon(ToolBarGlyph(ToolGlyph::Homepage));
    help->addSeparator();
    aboutAction_ = help->addAction(tr("&About Quillmark"), this, &MainWindow::showAbout);

    // Ctrl+Return presses "AuTo" from anywhere in the window (Ctrl+Enter on the keypad).
    autoRunAction_ = new QAction(tr("Automatic run"), this);
    autoRunAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(autoRunAction_, &QAction::triggered, this, [this] {
        if (QToolButton* button = commandButton("AuTo")) button->click();
    });
    addAction(autoRunAction_);
}

void MainWindow::buildToolBar() {
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(25);
    bar->setIconSize(QSize(18, 18));
    bar->setContentsMargins(0, 0, 0, 0);
    if (bar->layout() != nullptr) {
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        bar->layout()->setSpacing(0);
    }
    // The tool bar's overflow button never shows (the window is wide enough); it still
    // gets a name for screen readers.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More tools"));
    auto addButton = [&](const QIcon& icon, const QString& hint, const QString& name,
                         void (MainWindow::*slot)()) {
        auto* button = new QToolButton(bar);
        button->setIcon(icon);
        button->setToolTip(hint);
        button->setAccessibleName(name);
        button->setAutoRaise(true);  // flat
        button->setFixedSize(25, 25);
        button->setIconSize(QSize(18, 18));
        // The tool bar repeats menu items that have keys; Tab does not stop here.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, slot);
        bar->addWidget(button);
        return button;
    };
    addButton(ToolBarGlyph(ToolGlyph::Clear), WithKeys(tr("Clear"), clearAction_->shortcuts()),
              tr("Clear the Result box"), &MainWindow::clearResult)
        ->setObjectName(QStringLiteral("toolClear"));
    bar->addWidget(new ToolBarGap(bar));
    addButton(ToolBarGlyph(ToolGlyph::Homepage), tr("Homepage"), tr("Open the homepage"),
              &MainWindow::openHomepage)
        ->setObjectName(QStringLiteral("toolHomepage"));
    bar->addWidget(new ToolBarGap(bar));
    // Stop: enabled only while a run is under way.
    stopAction_ = new QAction(style()->standardIcon(QStyle::SP_BrowserStop), tr("Stop"), this);
    stopAction_->setToolTip(tr("Stop the running command (Esc)"));
    stopAction_->setEnabled(false);
    connect(stopAction_, &QAction::triggered, this, &MainWindow::stopRun);
    auto* stop = new QToolButton(bar);
    stop->setDefaultAction(stopAction_);
    stop->setObjectName(QStringLiteral("toolStop"));
    stop->setAccessibleName(tr("Stop the running command"));
    stop->setFocusPolicy(Qt::NoFocus);  // Esc stops; Tab does not stop here
    stop->setAutoRaise(true);
    stop->setFixedSize(25, 25);
    stop->setIconSize(QSize(18, 18));
    bar->addWidget(stop);
}

void MainWindow::buildPanels() {
    auto* central = new GradientPanel(this);
    centralPanel_ = central;
    setCentralWidget(central);

    // Left panel: the two matrices, the coefficient and the precision.
    auto* left = new GradientPanel(central);
    leftPanel_ = left;
    left->setGeometry(0, 0, 209, 506);
    QGroupBox* groupA = MakeGroup(tr(kGroupA), "MatrixAGroup", left, QRect(0, 0, 209, 217));
    richEdit1_ = MakeBox(groupA, QRect(8, 24, 193, 185), ArialFont(13));
    richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
    richEdit1_->setAccessibleName(tr("Matrix A"));
    QGroupBox* groupB = MakeGroup(tr(kGroupB), "MatrixBGroup", left, QRect(0, 217, 209, 224));
    richEdit2_ = MakeBox(groupB, QRect(8, 32, 193, 177), ArialFont(13));
    richEdit2_->setObjectName(QStringLiteral("RichEdit2"));
    richEdit2_->setAccessibleName(tr("Matrix B"));

    QGroupBox* groupX =
        MakeGroup(tr("Coefficient(x)"), "CoefficientGroup", left, QRect(0, 441, 105, 65));
    edit1_ = new QLineEdit(QString::fromStdString(form_.Edit1), groupX);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setGeometry(12, 28, 81, 24);
    edit1_->setToolTip(tr("The coefficient x of A*x, B*x and the powers"));
    edit1_->setAccessibleName(tr("Coefficient x"));

    QGroupBox* groupP =
        MakeGroup(tr("Precision"), "PrecisionGroup", left, QRect(104, 441, 105, 65));
    comboBox1_ = new QComboBox(groupP);
    comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    comboBox1_->setGeometry(12, 28, 81, 24);
    comboBox1_->setEditable(true);
    comboBox1_->setInsertPolicy(QComboBox::NoInsert);
    comboBox1_->setCompleter(nullptr);  // the text is exactly what the user types
    comboBox1_->addItems({"1", "2", "3", "4", "5", "6", "7", "8", "e"});
    comboBox1_->setCurrentText(QString::fromStdString(form_.ComboBox1));
    comboBox1_->setToolTip(tr("Decimal places of the results; \"e\" for the exponent form"));
    comboBox1_->setAccessibleName(tr("Precision"));
    comboBox1_->lineEdit()->setAccessibleName(tr("Precision"));
    connect(comboBox1_, &QComboBox::currentTextChanged, this, &MainWindow::precisionChanged);

    // Middle panel: the command buttons.
    calculateGroup_ = new QGroupBox(tr("Calculate"), central);
    calculateGroup_->setObjectName(QStringLiteral("CalculateGroup"));
    calculateGroup_->setGeometry(209, 0, 223, 506);
    calculateGroup_->setFont(ArialFont(11));
    for (const CommandInfo& command : AllCommands()) {
        QToolButton* button = makeCommandButton(command, calculateGroup_);
        buttons_.emplace(std::string(command.name), button);
    }

    // Right panel: the Result box.
    auto* right = new GradientPanel(central);
    rightPanel_ = right;
    right->setGeometry(432, 0, 337, 506);
    QGroupBox* groupR = MakeGroup(tr("Result"), "ResultGroup", right, QRect(0, 0, 337, 506));
    // The Result box shows the core's Result lines themselves.
    richEdit3_ = new ResultView(form_.RichEdit3, groupR);
    richEdit3_->setGeometry(QRect(8, 24, 321, 473));
    richEdit3_->setFont(ResultFont());
    richEdit3_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    richEdit3_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    richEdit3_->setContextMenuPolicy(Qt::CustomContextMenu);
    richEdit3_->setObjectName(QStringLiteral("RichEdit3"));
    richEdit3_->setAccessibleName(tr("Result"));

    richEdit1_->setPlainText(JoinLines(form_.RichEdit1, 0));
    richEdit2_->setPlainText(JoinLines(form_.RichEdit2, 0));
    resetResultBox();

    buildBoxMenu(richEdit1_);
    buildBoxMenu(richEdit2_);
    buildResultMenu();
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusBarHeight);
    notice_ = new QLabel(bar);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setTextFormat(Qt::PlainText);
    bar->addWidget(notice_, 1);
    // What runs, how far the automatic run is, how long it has taken.
    statusLabel_ = new QLabel(tr("Ready"), bar);
    statusLabel_->setObjectName(QStringLiteral("statusText"));
    statusLabel_->setAccessibleName(tr("Status"));
    bar->addPermanentWidget(statusLabel_);
}

// One tab order: A, B, x, precision, the command buttons row by row, the Result box.
void MainWindow::buildTabOrder() {
    QWidget* previous = richEdit1_;
    auto next = [&](QWidget* widget) {
        setTabOrder(previous, widget);
        previous = widget;
    };
    next(richEdit2_);
    next(edit1_);
    next(comboBox1_);
    for (const CommandInfo& command : AllCommands()) next(commandButton(command.name));
    next(richEdit3_);
}

// One grid button from its command data: place, size, picture, hint, names, handler.
QToolButton* MainWindow::makeCommandButton(const CommandInfo& command, QWidget* group) {
    auto* button = new CommandButton(group);
    const QString hint = FromView(command.hint);
    const QString name = FromView(command.name);
    button->setObjectName(FromView(command.button));
    const int height = 25 + 32 * (command.rowSpan - 1);
    button->setGeometry(8 + 72 * command.column, 24 + 32 * command.row, 65, height);
    button->setToolTip(hint);
    button->setAccessibleName(FromView(command.accessibleName));
    button->setAccessibleDescription(hint.simplified());
    if (IsEmptyGlyph(command.glyph)) {
        button->setText(name);  // "AuTo" shows its caption
        QFont bold = ArialFont(13);
        bold.setBold(true);
        button->setFont(bold);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (command.handler == &TForm1::SpeedButton49Click)
            button->setToolTip(WithKeys(hint, {QKeySequence(Qt::CTRL | Qt::Key_Return)}));
    } else {
        button->setIconSize(QSize(61, 21));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    const auto handler = command.handler;
    connect(button, &QToolButton::clicked, this, [this, handler] { startHandler(handler); });
    return button;
}

void MainWindow::buildBoxMenu(QPlainTextEdit* box) {
    auto* menu = new QMenu(box);
    menu->addAction(tr("Copy"), box, &QPlainTextEdit::copy);
    menu->addAction(tr("Paste"), box, &QPlainTextEdit::paste);
    menu->addSeparator();
    menu->addAction(tr("Clear"), box, &QPlainTextEdit::clear);
    connectBoxMenu(box, menu);
}

void MainWindow::buildResultMenu() {
    auto* menu = new QMenu(richEdit3_);
    menu->addAction(tr("Copy"), richEdit3_, &ResultView::copy);
    buildCopyAsMenu(menu);
    // The read-only Result box refuses pasting.
    menu->addAction(tr("Paste"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(tr("Save"), this, &MainWindow::saveResult);
    menu->addSeparator();
    menu->addAction(tr("Clear"), this, &MainWindow::clearResult);
    connectBoxMenu(richEdit3_, menu);
    // The line under the mouse counts for the items of this menu only; a choice is handled
    // before this queued reset runs.
    connect(menu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { menuLine_.reset(); }); });
}

void MainWindow::connectBoxMenu(QAbstractScrollArea* box, QMenu* menu) {
    boxMenus_[box] = menu;
    connect(box, &QWidget::customContextMenuRequested, this, [this, box, menu](const QPoint& pos) {
        if (box == richEdit3_) {
            // The result to copy is the one under the mouse (from the keyboard the menu opens
            // at the caret, so that is the caret's result).
            menuLine_ = richEdit3_->positionAt(pos).line;
            copyAsMenu_->setEnabled(resultAt(*menuLine_) != nullptr);
        }
        menu->popup(box->viewport()->mapToGlobal(pos));
    });
}

QToolButton* MainWindow::commandButton(std::string_view name) const {
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

QMenu* MainWindow::boxMenu(const QWidget* box) const {
    const auto it = boxMenus_.find(box);
    return it == boxMenus_.end() ? nullptr : it->second;
}

// ---- colours ----

MainWindow::Look MainWindow::LookFor(const QPalette& desktop) {
    Look look;
    look.dark = desktop.color(QPalette::Window).lightness() < 128;
    if (!look.dark) {
        // The classic sky blue.
        look.centralTop = kSkyBlue.lighter(108);
        look.centralBottom = kSkyBlue.darker(104);
        look.sideTop = QColor(0xd2, 0xe6, 0xfa);
        look.sideBottom = kSkyBlue;
        look.calculateTitle = kMaroon;
        look.invalidBase = QColor(0xff, 0xd8, 0xd8);
    } else {
        // The same hue at night: deep slate blue panels, a light rose title.
        look.centralTop = QColor(0x22, 0x33, 0x48);
        look.centralBottom = QColor(0x18, 0x24, 0x34);
        look.sideTop = QColor(0x26, 0x38, 0x4e);
        look.sideBottom = QColor(0x1a, 0x28, 0x3a);
        look.calculateTitle = QColor(0xff, 0xb0, 0xa8);
        look.invalidBase = QColor(0x6a, 0x1c, 0x1c);
    }
    return look;
}

// Takes the colours for the desktop's palette: the window's own roles follow it, the panels
// and the Calculate title take the light or the dark pair, the pictures the matching inks.
void MainWindow::applyLook() {
    const QPalette desktop = QApplication::palette();
    look_ = LookFor(desktop);
    QPalette pal = desktop;
    pal.setColor(QPalette::Window, look_.dark ? look_.centralBottom : kSkyBlue);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::HighlightedText,
                     ReadableOn(desktop.color(group, QPalette::Highlight),
                                desktop.color(group, QPalette::HighlightedText)));
    setPalette(pal);
    static_cast<GradientPanel*>(centralPanel_)->setColors(look_.centralTop, look_.centralBottom);
    static_cast<GradientPanel*>(leftPanel_)->setColors(look_.sideTop, look_.sideBottom);
    static_cast<GradientPanel*>(rightPanel_)->setColors(look_.sideTop, look_.sideBottom);
    QPalette title = calculateGroup_->palette();
    title.setColor(QPalette::WindowText, look_.calculateTitle);
    calculateGroup_->setPalette(title);
    for (const CommandInfo& command : AllCommands())
        if (!IsEmptyGlyph(command.glyph))
            commandButton(command.name)->setIcon(CommandGlyph(command.glyph, look_.dark));
    markPrecision(precisionInvalid_);
}

// ---- the status bar ----

void MainWindow::showNotice(const QString& text) {
    notice_->setText(text);
}

QString MainWindow::notice() const {
    return notice_->text();
}

// Tells screen readers about a result that was just added: the Result box's accessible
// description names it, and the change is announced.
void MainWindow::announce(const QString& text) {
    richEdit3_->setAccessibleDescription(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(richEdit3_, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- running handlers ----

bool MainWindow::dispatch(const std::function<void()>& action, std::optional<QString>& error,
                          std::optional<TextPlace>* place) {
    return Dispatch(
        [&] {
            try {
                action();
            } catch (const CalcError& e) {
                if (place != nullptr) *place = e.place();
                throw;
            }
        },
        [&](const std::string& message) { error = QString::fromStdString(message); });
}

bool MainWindow::runHandler(void (TForm1::*handler)()) {
    startHandler(handler);
    if (isRunning()) {
        QEventLoop loop;
        connect(this, &MainWindow::runFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return lastRunOk_;
}

void MainWindow::startHandler(void (TForm1::*handler)()) {
    if (isRunning()) return;  // the buttons are disabled; nothing is queued for later
    if (handler == &TForm1::SpeedButton49Click) {
        std::vector<std::string> labels;
        for (const CommandInfo* command : AutoRunOrder()) labels.emplace_back(command->name);
        jobIsAuto_ = true;
        startJob(AutoRunCommands(), std::move(labels));
        return;
    }
    for (const CommandInfo& command : AllCommands()) {
        if (command.handler != handler) continue;
        if (const CommandFn fn = CommandOf(handler)) {
            jobIsAuto_ = false;
            startJob({fn}, {std::string(command.name)});
            return;
        }
    }
    // Not a command: run it here, as before.
    copyInputsToForm();
    std::optional<QString> error;
    std::optional<TextPlace> place;
    lastRunOk_ = dispatch([&] { (form_.*handler)(); }, error, &place);
    showNewResultLines();
    if (place) showErrorPlace(*place);
    if (error) reportError(*error);
}

void MainWindow::startJob(std::vector<CommandFn> commands, std::vector<std::string> labels) {
    copyInputsToForm();
    auto inputs = std::make_shared<const CommandInputs>(form_.Inputs());
    jobLabels_ = std::move(labels);
    jobDone_ = 0;
    jobError_.reset();
    jobErrorPlace_.reset();
    lastRunOk_ = true;
    if (jobIsAuto_) {
        if (form_.OnBusyChanged) form_.OnBusyChanged(true);
        form_.Clear1Click();
        forgetResults();
        resetResultBox();
    }
    setRunning(true);
    // The callbacks run on the pool's threads; each hands its work to the window's thread.
    // A call that arrives after its job was abandoned (the window closed) is ignored.
    CommandJob::Callbacks callbacks;
    auto jobRef = std::make_shared<const CommandJob*>(nullptr);
    callbacks.outcome = [this, jobRef](std::size_t, CommandOutcome&& outcome) {
        auto shared = std::make_shared<CommandOutcome>(std::move(outcome));
        QMetaObject::invokeMethod(
            this, [this, jobRef, shared] { outcomeArrived(*jobRef, std::move(*shared)); },
            Qt::QueuedConnection);
    };
    callbacks.finished = [this, jobRef](CommandJob::End end) {
        QMetaObject::invokeMethod(
            this, [this, jobRef, end] { jobFinished(*jobRef, end); }, Qt::QueuedConnection);
    };
    job_ = std::make_shared<CommandJob>(*pool_, std::move(commands), std::move(inputs),
                                        std::move(callbacks), nullptr);
    *jobRef = job_.get();
    CommandJob::Launch(job_);
}

void MainWindow::outcomeArrived(const CommandJob* job, CommandOutcome&& outcome) {
    if (job == nullptr || job != job_.get()) return;
    const std::optional<std::string> message = outcome.error;
    const std::size_t first = form_.RichEdit3.size();
    const bool shows = outcome.result.has_value() && !outcome.lines.empty();
    std::optional<QString> error;
    if (!dispatch([&] { form_.Apply(std::move(outcome)); }, error)) lastRunOk_ = false;
    if (shows && !error) recordResult(first, form_.RichEdit3);
    if (error) {
        jobError_ = error;
        const std::size_t k = std::min(jobDone_, jobLabels_.size() - 1);
        if (const CommandInfo* command = FindCommand(jobLabels_[k]); command && message)
            jobErrorPlace_ = findErrorPlace(*command, *message);
    }
    showNewResultLines();
    ++jobDone_;
    showProgress();
}

void MainWindow::jobFinished(const CommandJob* job, CommandJob::End end) {
    if (job == nullptr || job != job_.get()) return;
    completeJob(end);
}

void MainWindow::completeJob(CommandJob::End end) {
    job_.reset();
    setRunning(false);
    const double seconds = static_cast<double>(jobClock_.elapsed()) / 1000.0;
    switch (end) {
        case CommandJob::End::Completed:
            statusLabel_->setText(tr("Done in %1 s").arg(seconds, 0, 'f', 1));
            break;
        case CommandJob::End::Stopped:
            lastRunOk_ = false;
            statusLabel_->setText(tr("Stopped"));
            break;
        case CommandJob::End::Error:
            lastRunOk_ = false;
            statusLabel_->setText(tr("Ended with an error"));
            break;
    }
    if (jobIsAuto_ && form_.OnBusyChanged) form_.OnBusyChanged(false);
    if (jobDone_ > 0) {
        const CommandInfo* command =
            jobIsAuto_ ? FindCommand("AuTo") : FindCommand(jobLabels_.front());
        if (command != nullptr)
            announce(tr("%1: result added").arg(FromView(command->accessibleName)));
    }
    emit runFinished();
    if (jobErrorPlace_) showErrorPlace(*jobErrorPlace_);
    if (jobError_) reportError(*jobError_);
}

// Inputs and command buttons are disabled while a run is under way, so no click waits for
// later; the Result box stays live (it scrolls and can be copied), Clear and Save wait.
void MainWindow::setRunning(bool running) {
    // Disabling the focused control moves the focus away; it comes back when the run ends,
    // so typing (or pressing the next button) goes on where it was.
    if (running) focusBeforeRun_ = QApplication::focusWidget();
    for (QWidget* w : std::initializer_list<QWidget*>{richEdit1_, richEdit2_, edit1_, comboBox1_})
        w->setEnabled(!running);
    for (auto& [name, button] : buttons_) button->setEnabled(!running);
    for (QAction* a : {clearAction_, saveAction_, resetAction_, openIntoAAction_, openIntoBAction_})
        a->setEnabled(!running);
    if (auto* clear = findChild<QToolButton*>(QStringLiteral("toolClear")))
        clear->setEnabled(!running);
    for (QAction* a : boxMenu(richEdit3_)->actions())
        if (a->text() == tr("Save") || a->text() == tr("Clear")) a->setEnabled(!running);
    stopAction_->setEnabled(running);
    if (running) {
        jobClock_.start();
        showProgress();
        progressTimer_->start();
        busyDelay_->start();
    } else {
        progressTimer_->stop();
        busyDelay_->stop();
        setBusy(false);
        if (focusBeforeRun_ && isAncestorOf(focusBeforeRun_) && isActiveWindow())
            focusBeforeRun_->setFocus(Qt::OtherFocusReason);
        focusBeforeRun_ = nullptr;
    }
}

// "Svd(A) — 42 of 43 · 3.2 s": the command that runs (the first not yet shown), its place
// in the run and the time so far.
void MainWindow::showProgress() {
    if (!isRunning()) return;
    const std::size_t total = jobLabels_.size();
    const std::size_t k = std::min(jobDone_, total - 1);
    const double seconds = static_cast<double>(jobClock_.elapsed()) / 1000.0;
    statusLabel_->setText(QStringLiteral("%1 \u2014 %2 of %3 \u00b7 %4 s")
                              .arg(QString::fromStdString(jobLabels_[k]))
                              .arg(k + 1)
                              .arg(total)
                              .arg(seconds, 0, 'f', 1));
}

void MainWindow::stopRun() {
    if (job_) job_->RequestStop();
}

// Stops the run and waits for its threads; the window forgets it, so outcomes still on
// their way are dropped.
void MainWindow::endJobNow() {
    if (!job_) return;
    job_->RequestStop();
    job_->Wait();
    job_.reset();
    setRunning(false);
    if (jobIsAuto_ && form_.OnBusyChanged) form_.OnBusyChanged(false);
    statusLabel_->setText(tr("Stopped"));
}

// The run's commands report only the message of the error that ended them.  When it is
// about the text of box A or B, the window finds the place again: it reads the boxes the
// command reads, in its order, as the command read them (the boxes are disabled while a run
// is under way, so they hold the run's text), and takes the first error with that message.
// The boxes a command reads are the operands its formula shows.
std::optional<TextPlace> MainWindow::findErrorPlace(const CommandInfo& command,
                                                    const std::string& message) {
    bool readsA = false, readsB = false, readsX = false;
    for (const GlyphRun& run : command.glyph) {
        readsA = readsA || run.role == GlyphRole::A;
        readsB = readsB || run.role == GlyphRole::B;
        readsX = readsX || run.role == GlyphRole::X || run.role == GlyphRole::SupX;
    }
    if (readsX) {
        // An x that does not convert ends the command without a place in a box.
        Extended x;
        if (!TryTextToExtended(form_.Edit1, form_.DecimalSeparator, x) &&
            message == "'" + form_.Edit1 + "' is not a valid floating point value")
            return std::nullopt;
    }
    const std::pair<bool, std::pair<const Lines*, const char*>> boxes[] = {
        {readsA, {&form_.RichEdit1, kGroupA}}, {readsB, {&form_.RichEdit2, kGroupB}}};
    for (const auto& [reads, box] : boxes) {
        if (!reads) continue;
        const Lines& lines = *box.first;
        try {
            ParseFields(lines, CountRows(lines), CountCols(lines), box.second,
                        form_.DecimalSeparator,
                        [](std::int32_t, std::int32_t, Extended) { return true; });
        } catch (const CalcError& e) {
            if (e.message() == message && e.place()) return e.place();
        }
    }
    return std::nullopt;
}

// Focuses the box the error is about and selects the offending text there.
void MainWindow::showErrorPlace(const TextPlace& place) {
    QPlainTextEdit* box = place.box == kGroupA   ? richEdit1_
                          : place.box == kGroupB ? richEdit2_
                                                 : nullptr;
    if (box == nullptr || place.line < 1) return;
    const QTextBlock block = box->document()->findBlockByNumber(place.line - 1);
    if (!block.isValid()) return;
    // The place is in bytes of the line's UTF-8 text; the cursor counts UTF-16 units.
    const QByteArray utf8 = block.text().toUtf8();
    auto position = [&](std::size_t byte) {
        const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(byte), utf8.size());
        return static_cast<int>(QString::fromUtf8(utf8.left(n)).size());
    };
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + position(place.begin));
    cursor.setPosition(block.position() + position(place.end), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->setFocus(Qt::OtherFocusReason);
}

void MainWindow::copyInputsToForm() {
    form_.RichEdit1 = BoxLines(richEdit1_);
    form_.RichEdit2 = BoxLines(richEdit2_);
    form_.Edit1 = edit1_->text().toStdString();
    form_.ComboBox1 = comboBox1_->currentText().toStdString();
}

// Tells the Result view that form_.RichEdit3 changed.  Normally a handler only adds lines at
// the end (and completes its own label line), so only those are measured again; a handler
// that emptied the box first makes the view measure every line.
void MainWindow::showNewResultLines() {
    const Lines& lines = form_.RichEdit3;
    const bool prefixKept = !resultCleared_ && lines.size() >= shownLines_ &&
                            (shownLines_ == 0 || lines[shownLines_ - 1].starts_with(shownLast_));
    if (!prefixKept) {
        resetResultBox();
        return;
    }
    richEdit3_->linesChanged(shownLines_ > 0 ? shownLines_ - 1 : 0);
    richEdit3_->moveCursorToEnd();
    shownLines_ = lines.size();
    shownLast_ = lines.empty() ? std::string() : lines.back();
}

void MainWindow::resetResultBox() {
    const Lines& lines = form_.RichEdit3;
    richEdit3_->linesChanged(0);
    richEdit3_->moveCursorToEnd();
    shownLines_ = lines.size();
    shownLast_ = lines.empty() ? std::string() : lines.back();
    resultCleared_ = false;
}

void MainWindow::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool MainWindow::escapePressed() {
    if (!isRunning()) return false;  // idle: Esc exits
    stopRun();
    return true;
}

void MainWindow::reportError(const QString& message) {
    if (presentError_) presentError_(message);
}

// Every change of the precision text, picked or typed, sets the precision.  A text that
// does not convert marks the box and is shown in the status bar; the precision stays.
void MainWindow::precisionChanged(const QString& text) {
    form_.ComboBox1 = text.toStdString();
    std::optional<QString> error;
    dispatch([this] { form_.ComboBox1Change(); }, error);
    if (error) {
        markPrecision(true);
        showNotice(tr("Precision: %1 The precision stays %2.").arg(*error, validPrecision_));
    } else {
        validPrecision_ = text;
        if (precisionInvalid_) showNotice(QString());
        markPrecision(false);
    }
}

void MainWindow::markPrecision(bool invalid) {
    precisionInvalid_ = invalid;
    QPalette pal = palette();
    if (invalid) pal.setColor(QPalette::Base, look_.invalidBase);
    comboBox1_->setPalette(pal);
    comboBox1_->setAccessibleDescription(
        invalid ? tr("Not a number; the precision stays %1").arg(validPrecision_) : QString());
}

// ---- keeping the work ----

SavedWork MainWindow::currentWork() const {
    SavedWork work;
    work.matrixA = richEdit1_->toPlainText();
    work.matrixB = richEdit2_->toPlainText();
    for (const std::string& line : form_.RichEdit3) work.result << QString::fromStdString(line);
    work.coefficient = edit1_->text();
    work.precision = comboBox1_->currentText();
    work.validPrecision = validPrecision_;
    return work;
}

void MainWindow::showWork(const SavedWork& work) {
    richEdit1_->setPlainText(work.matrixA);
    richEdit2_->setPlainText(work.matrixB);
    edit1_->setText(work.coefficient);
    // The precision in force first, then the text as it was typed (which may not convert).
    comboBox1_->setCurrentText(work.validPrecision);
    comboBox1_->setCurrentText(work.precision);
    form_.RichEdit3.clear();
    form_.RichEdit3.reserve(static_cast<std::size_t>(work.result.size()));
    for (const QString& line : work.result) form_.RichEdit3.push_back(line.toStdString());
    forgetResults();  // restored lines are text only
    resetResultBox();
    // The view opens at the start of the last line, whatever its length.
    if (!form_.RichEdit3.empty()) {
        richEdit3_->setCursorPosition({form_.RichEdit3.size() - 1, 0});
        richEdit3_->ensureCursorVisible();
    }
}

void MainWindow::restoreWork() {
    SavedWork work = currentWork();  // the start contents
    restored_ = store_.load(work);
    switch (restored_) {
        case WorkStore::Load::Restored:
            showWork(work);
            break;
        case WorkStore::Load::Missing:
            showNotice(tr("No saved work: started with the start contents."));
            break;
        case WorkStore::Load::Damaged:
            showNotice(tr("The saved work is damaged: started with the start contents."));
            break;
        case WorkStore::Load::Foreign:
            showNotice(tr("The saved work is not Quillmark's: started with the start contents."));
            break;
    }
}

void MainWindow::saveWork() {
    if (!store_.save(currentWork()))
        showNotice(tr("The work could not be saved to %1.").arg(store_.workFile()));
}

void MainWindow::resetWork() {
    // The coefficient and precision texts are the controls' own start texts, not FormCreate's.
    const TForm1 start;
    form_.FormCreate();
    form_.Edit1 = start.Edit1;
    form_.ComboBox1 = start.ComboBox1;
    richEdit1_->setPlainText(JoinLines(form_.RichEdit1, 0));
    richEdit2_->setPlainText(JoinLines(form_.RichEdit2, 0));
    edit1_->setText(QString::fromStdString(form_.Edit1));
    comboBox1_->setCurrentText(QString::fromStdString(form_.ComboBox1));
    forgetResults();
    resetResultBox();
    showNotice(tr("The start contents are back."));
}

// ---- menu and tool bar commands ----

void MainWindow::clearResult() {
    std::optional<QString> error;
    dispatch([this] { form_.Clear1Click(); }, error);
    forgetResults();
    resetResultBox();
    if (error) reportError(*error);
}

void MainWindow::saveResult() {
    const std::optional<QString> path = chooseSavePath_ ? chooseSavePath_() : std::nullopt;
    if (!path) return;
    std::optional<QString> error;
    dispatch([&] { SaveLines(form_.RichEdit3, QFile::encodeName(*path).toStdString()); }, error);
    if (error) reportError(*error);
}

QString MainWindow::manualPath() const {
    if (!manualPath_.isEmpty()) return manualPath_;
    const QDir dir(QCoreApplication::applicationDirPath());
    const QString beside = dir.filePath(QStringLiteral("manual.html"));
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/doc/quillmark/manual.html")));
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed)) return installed;
    return beside;
}

// Hands `url` to the desktop; says so when the desktop cannot open it.
bool MainWindow::openUrl(const QUrl& url, const QString& what) {
    if (openUrl_ && openUrl_(url)) return true;
    reportError(tr("The desktop could not open %1 (%2).")
                    .arg(what, url.isLocalFile() ? url.toLocalFile() : url.toString()));
    return false;
}

void MainWindow::openManual() {
    const QString path = manualPath();
    if (!QFileInfo::exists(path)) {
        reportError(tr("The manual is missing: %1.").arg(path));
        return;
    }
    openUrl(QUrl::fromLocalFile(path), tr("the manual"));
}

// Without a home page of its own the project's page is the manual's About section.
void MainWindow::openHomepage() {
    if (!homePage().isEmpty()) {
        openUrl(QUrl(homePage()), tr("the homepage"));
        return;
    }
    const QString path = manualPath();
    if (!QFileInfo::exists(path)) {
        reportError(tr("The manual is missing: %1.").arg(path));
        return;
    }
    QUrl about = QUrl::fromLocalFile(path);
    about.setFragment(QStringLiteral("about"));
    openUrl(about, tr("the manual"));
}

QString MainWindow::aboutText() {
    QString build = QStringLiteral(QUILLMARK_BUILD);
    if (build.isEmpty()) build = tr("unknown");
    QString licence = QStringLiteral(QUILLMARK_LICENSE);
    // Until the terms are settled the developers reserve all rights (docs/copyright).
    if (licence.isEmpty()) licence = tr("not settled yet, all rights reserved by the developers");
    return tr("<h3>Quillmark %1</h3>"
              "<p>A matrix calculator in 80-bit extended reals.</p>"
              "<p>Build: %2<br>Qt: %3 (built with %4)<br>Licence: %5</p>")
        .arg(QStringLiteral(QUILLMARK_VERSION).toHtmlEscaped(), build.toHtmlEscaped(),
             QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
             licence.toHtmlEscaped());
}

void MainWindow::showAbout() {
    QMessageBox::about(this, tr("About Quillmark"), aboutText());
}

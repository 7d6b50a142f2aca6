// The calculator's window: the fixed-size main window over the Qt-free core TForm1.  A
// command runs on the core's thread pool, never on the window's thread: the window takes a
// snapshot of its inputs, disables them and the command buttons, shows what runs in the
// status bar, appends each command's lines as it ends, and reports an error in a message box
// once the run is over.  Stop (tool bar, Esc) ends the run as an error would, silently.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_job.h"
#include "commands.h"
#include "form.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class ThreadPool;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The project's home page, opened by Help → Homepage and the tool bar.
    static constexpr const char* kHomePage = "https://quillmark.example.org/";
    // The size of the client area: 769 wide (panels 209 + 223 + 337), and a 20-pixel menu
    // bar, a 25-pixel tool bar and 506 pixels of panels high.  With a 4-pixel frame and a
    // 31-pixel caption this is an outer size of 777 × 586.
    // The status bar below the panels adds 20 pixels.
    static constexpr int kStatusBarHeight = 20;
    static constexpr int kClientWidth = 769;
    static constexpr int kClientHeight = 551 + kStatusBarHeight;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    TForm1& form() { return form_; }

    // ---- the widgets (tests and benchmarks drive them) ----
    QPlainTextEdit* matrixABox() const { return richEdit1_; }
    QPlainTextEdit* matrixBBox() const { return richEdit2_; }
    QPlainTextEdit* resultBox() const { return richEdit3_; }
    QLineEdit* coefficientBox() const { return edit1_; }
    QComboBox* precisionBox() const { return comboBox1_; }
    // The button of the command whose CommandInfo::name is `name`, or nullptr.
    QToolButton* commandButton(std::string_view name) const;
    // The pop-up menu of one of the three boxes.
    QMenu* boxMenu(const QPlainTextEdit* box) const;
    QAction* clearAction() const { return clearAction_; }
    QAction* exitAction() const { return exitAction_; }
    QAction* manualAction() const { return manualAction_; }
    QAction* homepageAction() const { return homepageAction_; }
    QAction* stopAction() const { return stopAction_; }
    QLabel* statusText() const { return statusLabel_; }
    // True while a command or an automatic run is under way.
    bool isRunning() const { return job_ != nullptr; }

    // ---- what reaches outside the window; each can be replaced (the tests do) ----
    // Shows an error message (the reported text, ending in a full stop).  Default: a
    // critical message box with an OK button.
    using ErrorPresenter = std::function<void(const QString& message)>;
    void setErrorPresenter(ErrorPresenter presenter) { presentError_ = std::move(presenter); }
    // Asks where to save the Result box; no value when the user cancels.  Default: the
    // save dialog.
    using SavePathChooser = std::function<std::optional<QString>()>;
    void setSavePathChooser(SavePathChooser chooser) { chooseSavePath_ = std::move(chooser); }
    // Hands a file or web address to the desktop.  Default: QDesktopServices::openUrl.
    using UrlOpener = std::function<void(const QUrl& url)>;
    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    // Where the user manual is looked for: beside the executable (the build tree), then in
    // the installed documentation folder.
    QString manualPath() const;

    // Starts one form handler as a click does and waits, processing events, until it has
    // ended: inputs in, new Result lines out, error reported.  Returns false when an error
    // was reported or the run was stopped.  For tests and benchmarks; a click does not wait.
    bool runHandler(void (TForm1::*handler)());
    // Starts a handler as a click does.  The 43 commands and the automatic run go to the
    // pool; the others (none today) would run at once.
    void startHandler(void (TForm1::*handler)());

  signals:
    // A run has ended and the window is idle again.
    void runFinished();

  public slots:
    void clearResult();   // File → Clear, F8, the Result box's "Clear"
    void saveResult();    // the Result box's "Save"
    void openManual();    // Help → Manual, F1
    void openHomepage();  // Help → Homepage and the tool bar
    void stopRun();       // Stop on the tool bar; Esc while a run is under way

  protected:
    // The window keeps its designed size: a request to maximise it or fill the screen is
    // turned back into the normal state.
    void changeEvent(QEvent* event) override;
    // Closing while a run is under way stops it first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolBar();
    void buildPanels();
    QToolButton* makeCommandButton(const CommandInfo& command, QWidget* group);
    void buildBoxMenu(QPlainTextEdit* box, bool isResult);
    void precisionChanged(const QString& text);

    void copyInputsToForm();
    void showNewResultLines();
    void resetResultBox();
    void setBusy(bool busy);
    void escape();  // Esc: stop a run, or close the idle window
    // The run's start, its outcomes (in order) and its end, on the window's thread.
    void startJob(std::vector<CommandFn> commands, std::vector<std::string> labels);
    void outcomeArrived(const CommandJob* job, CommandOutcome&& outcome);
    void jobFinished(const CommandJob* job, CommandJob::End end);
    void setRunning(bool running);
    void showProgress();
    void endJobNow();  // stops the run and waits for its threads
    void completeJob(CommandJob::End end);
    void drainPending();
    void reportError(const QString& message);
    // Dispatches `action`; the error text (if any) is stored in `error`.
    bool dispatch(const std::function<void()>& action, std::optional<QString>& error);

    TForm1 form_;
    std::unique_ptr<ThreadPool> pool_;
    std::shared_ptr<CommandJob> job_;
    std::vector<std::string> jobLabels_;
    std::size_t jobDone_ = 0;
    bool jobIsAuto_ = false;
    bool lastRunOk_ = true;
    std::optional<QString> jobError_;
    // Result text not yet in the widget, and the end of a run that waits for it.
    std::string pending_;
    std::optional<CommandJob::End> finishPending_;
    QElapsedTimer jobClock_;
    QTimer* progressTimer_ = nullptr;
    QTimer* busyDelay_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QAction* stopAction_ = nullptr;

    QPlainTextEdit* richEdit1_ = nullptr;
    QPlainTextEdit* richEdit2_ = nullptr;
    QPlainTextEdit* richEdit3_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* manualAction_ = nullptr;
    QAction* homepageAction_ = nullptr;
    std::map<std::string, QToolButton*, std::less<>> buttons_;
    std::map<const QPlainTextEdit*, QMenu*> boxMenus_;

    // How much of form_.RichEdit3 the Result widget shows: its first shownLines_ lines, the
    // last of them as shownLast_ (a handler may extend that line).
    std::size_t shownLines_ = 0;
    std::string shownLast_;
    // Set when a handler emptied the Result box while it ran (the automatic run does).
    bool resultCleared_ = false;
    bool busy_ = false;

    ErrorPresenter presentError_;
    SavePathChooser chooseSavePath_;
    UrlOpener openUrl_;
};

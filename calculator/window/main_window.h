// The calculator's window: the fixed-size main window over the Qt-free core TForm1.  A
// command runs on the core's thread pool, never on the window's thread: the window takes a
// snapshot of its inputs, disables them and the command buttons, shows what runs in the
// status bar, appends each command's lines as it ends, and reports an error in a message box
// once the run is over, with the offending text selected in its box.  Stop (tool bar, Esc)
// ends the run as an error would, silently.  The window follows the desktop's light or dark
// palette, can be driven entirely from the keyboard, names every control for screen readers,
// and keeps the user's work between runs.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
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

#include "calc_error.h"
#include "command_job.h"
#include "commands.h"
#include "form.h"
#include "result_export.h"
#include "result_view.h"
#include "results.h"
#include "work_store.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QAbstractScrollArea;
class QTimer;
class QToolButton;
class ThreadPool;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    // The size of the client area: 769 wide (panels 209 + 223 + 337), and a 20-pixel menu
    // bar, a 25-pixel tool bar, 506 pixels of panels and a 20-pixel status bar high.
    static constexpr int kStatusBarHeight = 20;
    static constexpr int kClientWidth = 769;
    static constexpr int kClientHeight = 551 + kStatusBarHeight;

    // The project's home page (the build's QUILLMARK_HOMEPAGE); empty when it has none, and
    // then Homepage opens the manual's About section.
    static QString homePage();

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    TForm1& form() { return form_; }

    // ---- the widgets (tests and benchmarks drive them) ----
    QPlainTextEdit* matrixABox() const { return richEdit1_; }
    QPlainTextEdit* matrixBBox() const { return richEdit2_; }
    ResultView* resultBox() const { return richEdit3_; }
    QLineEdit* coefficientBox() const { return edit1_; }
    QComboBox* precisionBox() const { return comboBox1_; }
    // The button of the command whose CommandInfo::name is `name`, or nullptr.
    QToolButton* commandButton(std::string_view name) const;
    // The pop-up menu of one of the three boxes.
    QMenu* boxMenu(const QWidget* box) const;
    QAction* openIntoAAction() const { return openIntoAAction_; }
    QAction* openIntoBAction() const { return openIntoBAction_; }
    QAction* saveAction() const { return saveAction_; }
    QAction* clearAction() const { return clearAction_; }
    QAction* resetAction() const { return resetAction_; }
    QAction* exitAction() const { return exitAction_; }
    QAction* autoRunAction() const { return autoRunAction_; }
    QAction* manualAction() const { return manualAction_; }
    QAction* homepageAction() const { return homepageAction_; }
    QAction* aboutAction() const { return aboutAction_; }

    QAction* stopAction() const { return stopAction_; }
    // True while a command or an automatic run is under way.
    bool isRunning() const { return job_ != nullptr; }

    // ---- the status bar ----
    // Left, the window's own notices (a precision text that does not convert, work that
    // could not be restored or saved), until replaced; right, the state of the run (what
    // runs and for how long, "Done in …", "Stopped").
    void showNotice(const QString& text);
    QString notice() const;
    QLabel* statusText() const { return statusLabel_; }

    // ---- colours ----
    // Whether the desktop's palette is dark (its window colour is), and the colours the
    // window paints with for it.  The light look is the classic sky blue.
    struct Look {
        bool dark = false;
        QColor centralTop, centralBottom;  // the gradient behind the window
        QColor sideTop, sideBottom;        // the gradient of the left and right panels
        QColor calculateTitle;             // the title of the "Calculate" group
        QColor invalidBase;                // the precision box holding a text that fails
    };
    const Look& look() const { return look_; }
    static Look LookFor(const QPalette& desktop);

    // ---- what reaches outside the window; each can be replaced (the tests do) ----
    // Shows an error message (the reported text, ending in a full stop).  Default: a
    // critical message box with an OK button.
    using ErrorPresenter = std::function<void(const QString& message)>;
    void setErrorPresenter(ErrorPresenter presenter) { presentError_ = std::move(presenter); }
    // Asks where to save the Result box; no value when the user cancels.  Default: the
    // save dialog.
    using SavePathChooser = std::function<std::optional<QString>()>;
    void setSavePathChooser(SavePathChooser chooser) { chooseSavePath_ = std::move(chooser); }
    // Asks which file to open into box A or B (`title` names the box: "Open into A"); no
    // value when the user cancels.  Default: the open dialog.
    using OpenPathChooser = std::function<std::optional<QString>(const QString& title)>;
    void setOpenPathChooser(OpenPathChooser chooser) { chooseOpenPath_ = std::move(chooser); }
    // Hands a file or web address to the desktop; false when the desktop could not open it.
    // Default: QDesktopServices::openUrl.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    void setUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    // Where the user manual is looked for: beside the executable (the build tree), then in
    // the installed documentation folder; or where setManualPath() says.
    QString manualPath() const;
    void setManualPath(QString path) { manualPath_ = std::move(path); }
    // The text of Help → About: version, build, Qt version, licence.
    static QString aboutText();

    // Starts one form handler as a click does and waits, processing events, until it has
    // ended: inputs in, new Result lines out, error reported.  Returns false when an error
    // was reported or the run was stopped.  For tests and benchmarks; a click does not wait.
    bool runHandler(void (TForm1::*handler)());
    // Starts a handler as a click does.  The 43 commands and the automatic run go to the
    // pool; the others (none today) would run at once.
    void startHandler(void (TForm1::*handler)());

    // ---- matrix files ----
    // Reads the matrix file at `path` (its format by the extension: .csv, .tsv, .mtx, else
    // text as typed) into box A or B: the box's text becomes the matrix in the calculator's
    // own syntax, each value the shortest decimal that reads back to the same 80-bit value.
    // A bad file is reported (file, line and column) and leaves the box as it was.  Refused
    // while a run is under way.  Returns whether the box now holds the file's matrix.
    bool openMatrixFile(QPlainTextEdit* box, const QString& path);

    // ---- the results in the Result box ----
    // What the window remembers of each command's result it appended, so that the result
    // under the cursor can be copied for other programs: the Result lines it occupies, the
    // label its first line shows, the value and the precision it was shown with.  Results
    // restored at start, and errors, have none.
    struct ResultRecord {
        std::size_t firstLine = 0;  // index into the Result box's lines
        std::size_t lineCount = 0;
        std::string label;  // "inv(A)": the label line without its "="
        Result value;
        Extended scale = 1000;  // the precision scale it was shown with
    };
    const std::vector<ResultRecord>& resultRecords() const { return records_; }
    // The result whose lines hold Result line `line`, or nullptr.
    const ResultRecord* resultAt(std::size_t line) const;
    // The Result box's "Copy Result As" submenu, one item per format, and its check item.
    QMenu* copyResultAsMenu() const { return copyAsMenu_; }
    QAction* copyResultAsAction(ExportFormat format) const;
    QAction* fullPrecisionAction() const { return fullPrecisionAction_; }

    // The work store the window restores from and saves to.
    const WorkStore& workStore() const { return store_; }
    // How the work was restored when the window was made.
    WorkStore::Load restoredFrom() const { return restored_; }

  signals:
    // A run has ended and the window is idle again.
    void runFinished();

  public slots:
    void clearResult();   // File → Clear, F8, the Result box's "Clear"
    void saveResult();    // File → Save…, Ctrl+S, the Result box's "Save"
    void resetWork();     // File → Reset: the start contents
    void saveWork();      // writes the work for the next start
    void openManual();    // Help → Manual, F1
    void openHomepage();  // Help → Homepage and the tool bar
    void showAbout();     // Help → About Quillmark
    void stopRun();       // Stop on the tool bar; Esc while a run is under way
    void openIntoA();     // File → Open into A…, Ctrl+O
    void openIntoB();     // File → Open into B…, Ctrl+Shift+O
    // Copies the result under the text cursor of the Result box (or under the mouse, when
    // its pop-up menu was opened with it) to the clipboard in `format`.
    void copyResultAs(ExportFormat format);

  protected:
    // The window keeps its designed size: a request to maximise it or fill the screen is
    // turned back into the normal state.
    void changeEvent(QEvent* event) override;
    // A new desktop palette changes the look.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing while a run is under way stops it first; however the window closes (Esc,
    // Exit, the window manager), the work is saved.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildMenus();
    void buildToolBar();
    void buildPanels();
    void buildStatusBar();
    void buildTabOrder();
    QToolButton* makeCommandButton(const CommandInfo& command, QWidget* group);
    void buildBoxMenu(QPlainTextEdit* box);
    void buildResultMenu();
    void connectBoxMenu(QAbstractScrollArea* box, QMenu* menu);
    void buildCopyAsMenu(QMenu* parent);
    void openInto(QPlainTextEdit* box, const QString& title);
    // A file dropped on box A or B (`watched` is the box or its viewport); true when the
    // event was dealt with here.
    bool matrixDropEvent(QObject* watched, QEvent* event);
    // Remembers the result of the outcome whose lines were appended from line `first`.
    void recordResult(std::size_t first, const Lines& lines);
    void forgetResults();
    void applyLook();
    void precisionChanged(const QString& text);
    void markPrecision(bool invalid);

    // Esc.  While a run is under way it stops the run (and never closes the window); while
    // idle it leaves the key to Exit, which closes.  Returns true when it dealt with the key.
    bool escapePressed();

    void restoreWork();
    SavedWork currentWork() const;
    void showWork(const SavedWork& work);

    void copyInputsToForm();
    void showNewResultLines();
    void resetResultBox();
    void setBusy(bool busy);
    // The run's start, its outcomes (in order) and its end, on the window's thread.
    void startJob(std::vector<CommandFn> commands, std::vector<std::string> labels);
    void outcomeArrived(const CommandJob* job, CommandOutcome&& outcome);
    void jobFinished(const CommandJob* job, CommandJob::End end);
    void setRunning(bool running);
    void showProgress();
    void endJobNow();  // stops the run and waits for its threads
    void completeJob(CommandJob::End end);
    void reportError(const QString& message);
    // Where in box A or B the text lies that made `command` end with `message`, when it is
    // a text of those boxes.
    std::optional<TextPlace> findErrorPlace(const CommandInfo& command, const std::string& message);
    void showErrorPlace(const TextPlace& place);
    void announce(const QString& text);
    bool openUrl(const QUrl& url, const QString& what);
    // Dispatches `action`; the error text (if any) is stored in `error`, and where the
    // offending text lies in `place` when the error says so.
    bool dispatch(const std::function<void()>& action, std::optional<QString>& error,
                  std::optional<TextPlace>* place = nullptr);

    TForm1 form_;
    WorkStore store_;
    WorkStore::Load restored_ = WorkStore::Load::Missing;
    Look look_;
    std::unique_ptr<ThreadPool> pool_;
    std::shared_ptr<CommandJob> job_;
    std::vector<std::string> jobLabels_;
    std::size_t jobDone_ = 0;
    bool jobIsAuto_ = false;
    bool lastRunOk_ = true;
    std::optional<QString> jobError_;
    std::optional<TextPlace> jobErrorPlace_;
    QElapsedTimer jobClock_;
    QTimer* progressTimer_ = nullptr;
    QTimer* busyDelay_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QAction* stopAction_ = nullptr;
    QPointer<QWidget> focusBeforeRun_;  // where the focus was when the run started

    QPlainTextEdit* richEdit1_ = nullptr;
    QPlainTextEdit* richEdit2_ = nullptr;
    ResultView* richEdit3_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QComboBox* comboBox1_ = nullptr;
    QLabel* notice_ = nullptr;
    QAction* openIntoAAction_ = nullptr;
    QAction* openIntoBAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* clearAction_ = nullptr;
    QAction* resetAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* autoRunAction_ = nullptr;
    QAction* manualAction_ = nullptr;
    QAction* homepageAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    std::map<std::string, QToolButton*, std::less<>> buttons_;
    std::map<const QWidget*, QMenu*> boxMenus_;
    QWidget* centralPanel_ = nullptr;
    QWidget* leftPanel_ = nullptr;
    QWidget* rightPanel_ = nullptr;
    QGroupBox* calculateGroup_ = nullptr;

    // How much of form_.RichEdit3 the Result widget shows: its first shownLines_ lines, the
    // last of them as shownLast_ (a handler may extend that line).
    std::size_t shownLines_ = 0;
    std::string shownLast_;
    // Set when a handler emptied the Result box while it ran (the automatic run does).
    bool resultCleared_ = false;
    bool busy_ = false;
    // The last precision text that converted: the precision in force.
    QString validPrecision_;
    bool precisionInvalid_ = false;

    std::vector<ResultRecord> records_;
    QMenu* copyAsMenu_ = nullptr;
    std::map<ExportFormat, QAction*> copyAsActions_;
    QAction* fullPrecisionAction_ = nullptr;
    // The Result line under the mouse when the pop-up menu was opened with it; the items
    // of that menu act on it instead of the text cursor's line.
    std::optional<std::size_t> menuLine_;

    ErrorPresenter presentError_;
    SavePathChooser chooseSavePath_;
    OpenPathChooser chooseOpenPath_;
    UrlOpener openUrl_;
    QString manualPath_;
};

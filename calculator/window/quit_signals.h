// Ends the window in good order when the system asks the process to end: SIGTERM (a logout
// or shutdown that signals the process), SIGHUP (the terminal or session went away) and
// SIGINT (Ctrl+C in the terminal that started it).  A handler may not touch Qt, so it only
// writes the signal's number into a socket pair; the event loop reads it there and calls
// `quit`, which closes the window the usual way, keeping the work for the next start.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT

  public:
    explicit QuitSignals(std::function<void(int signal)> quit, QObject* parent = nullptr);
    ~QuitSignals() override;  // puts the default handlers back

    // Whether the handlers are in place (false when the socket pair could not be made).
    bool active() const { return notifier_ != nullptr; }

  private:
    void readSignal();

    std::function<void(int)> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

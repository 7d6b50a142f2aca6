// Keeping the user's work between runs: the boxes A and B and the Result box go to a file in
// the application data folder, the coefficient and precision texts to the settings.  A file
// that is missing, damaged or written by something else is never trusted: the window starts
// with the start contents and says why.
#pragma once

#include <QString>
#include <QStringList>

struct SavedWork {
    QString matrixA;
    QString matrixB;
    QStringList result;      // the Result box's lines
    QString coefficient;     // the text of x
    QString precision;       // the text of the precision box, as typed
    QString validPrecision;  // the last precision text that converted (it sets the precision)
};

class WorkStore {
  public:
    enum class Load { Restored, Missing, Damaged, Foreign };

    // The work file and the settings live in `folder`; with an empty folder, in the
    // folder the environment variable QUILLMARK_DATA_DIR names, else in the standard
    // application data location and the application's own settings.
    explicit WorkStore(QString folder = QString());

    QString workFile() const;
    QString settingsFile() const;

    // Reads the saved work into `work`; anything but Restored leaves `work` as it was.
    Load load(SavedWork& work) const;
    // Writes the work; the file is replaced only once the new one is complete.  Returns
    // false when it could not be written.
    bool save(const SavedWork& work) const;

  private:
    QString folder_;  // empty: the standard locations
};

/*
 * Saves and restores the user's work in two places: boxes A, B and the Result lines go into one
 * compact JSON object tagged with a format name and version, and the coefficient and precision
 * texts go into a QSettings store. load checks the file step by step and reads the settings last,
 * so `work` changes only when every check passes. save commits the JSON through QSaveFile before
 * it touches the settings.
 */
#include "work_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace {

constexpr char kFormat[] = "quillmark-work";
constexpr int kVersion = 1;
constexpr char kWorkFileName[] = "work.json";
// A work file larger than this is not ours (the Result box of an extreme session stays far
// below it).
constexpr qint64 kLargestWorkFile = qint64{1} << 30;

std::unique_ptr<QSettings> OpenSettings(const QString& folder) {
    if (folder.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Quillmark"),
                                           QStringLiteral("Quillmark"));
    return std::make_unique<QSettings>(QDir(folder).filePath(QStringLiteral("quillmark.ini")),
                                       QSettings::IniFormat);
}

}  // namespace

WorkStore::WorkStore(QString folder) : folder_(std::move(folder)) {
    // The environment variable is read only when no folder was given; if it is unset too, folder_
    // stays empty and the standard locations apply.
    if (folder_.isEmpty()) folder_ = qEnvironmentVariable("QUILLMARK_DATA_DIR");
}

QString WorkStore::workFile() const {
    const QString dir = folder_.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            : folder_;
    return QDir(dir).filePath(QString::fromLatin1(kWorkFileName));
}

QString WorkStore::settingsFile() const {
    return OpenSettings(folder_)->fileName();
}

WorkStore::Load WorkStore::load(SavedWork& work) const {
    QFile file(workFile());
    // The order sets the result: a missing file is Missing, and a file that exists but will not
    // open is Damaged. The size is checked before readAll, so an oversized file is never read.
    if (!file.exists()) return Load::Missing;
    if (!file.open(QIODevice::ReadOnly)) return Load::Damaged;
    if (file.size() > kLargestWorkFile) return Load::Foreign;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) return Load::Damaged;
    // A parse error counts as Damaged, but valid JSON that is not an object counts as Foreign.
    if (!doc.isObject()) return Load::Foreign;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat) ||
        root.value(QStringLiteral("version")).toInt(-1) != kVersion)
        return Load::Foreign;
    const QJsonValue a = root.value(QStringLiteral("a"));
    const QJsonValue b = root.value(QStringLiteral("b"));
    const QJsonValue result = root.value(QStringLiteral("result"));
    // A file with the right tag but wrong field types is Damaged, not Foreign.
    if (!a.isString() || !b.isString() || !result.isArray()) return Load::Damaged;
    SavedWork read;
    read.matrixA = a.toString();
    read.matrixB = b.toString();
    const QJsonArray lines = result.toArray();
    read.result.reserve(lines.size());
    for (const QJsonValue& line : lines) {
        // A single non-string line rejects the whole file; `read` is dropped and `work` stays as
        // it was.
        if (!line.isString()) return Load::Damaged;
        read.result << line.toString();
    }
    const auto settings = OpenSettings(folder_);
    settings->beginGroup(QStringLiteral("work"));
    // A missing key falls back to the caller's current value in `work`.
    read.coefficient = settings->value(QStringLiteral("coefficient"), work.coefficient).toString();
    read.precision = settings->value(QStringLiteral("precision"), work.precision).toString();
    read.validPrecision =
        settings->value(QStringLiteral("validPrecision"), work.validPrecision).toString();
    work = std::move(read);
    return Load::Restored;
}

bool WorkStore::save(const SavedWork& work) const {
    const QString path = workFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormat));
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("a"), work.matrixA);
    root.insert(QStringLiteral("b"), work.matrixB);
    root.insert(QStringLiteral("result"), QJsonArray::fromStringList(work.result));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    // commit replaces the old file only when every write succeeded; on failure the old file
    // remains.
    if (!file.commit()) return false;

    // The settings are written only after the work file is committed, so a failed file write
    // leaves the old settings in place too.
    const auto settings = OpenSettings(folder_);
    settings->beginGroup(QStringLiteral("work"));
    settings->setValue(QStringLiteral("coefficient"), work.coefficient);
    settings->setValue(QStringLiteral("precision"), work.precision);
    settings->setValue(QStringLiteral("validPrecision"), work.validPrecision);
    settings->endGroup();
    settings->sync();
    // sync writes the settings out, and status then reports any failure to write them.
    return settings->status() == QSettings::NoError;
}

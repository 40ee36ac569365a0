#include "FuzzSupport.h"

#include "AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// TAVLO_FUZZ_SCRATCH when set (scripts/fuzz.sh removes it afterwards, also after a crash);
// otherwise in memory when the machine has /dev/shm: the settings store syncs every write.
QString scratchParent() {
    const QString chosen = qEnvironmentVariable("TAVLO_FUZZ_SCRATCH");
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        return chosen;
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir(scratchParent() + QStringLiteral("/tavlo-fuzz-XXXXXX"));
    return dir;
}
} // namespace

void startFuzzProcess(int* argc, char*** argv) {
    const QString settings = scratch().filePath(QStringLiteral("config"));
    QDir().mkpath(settings);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings));
    qputenv("HOME", QFile::encodeName(scratch().path()));
    static QCoreApplication app(*argc, *argv);
}

QString fuzzScratch() {
    FUZZ_CHECK(scratch().isValid());
    return scratch().path();
}

QString settingsFilePath() {
    return AppSettings::storePath();
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

void emptyFolder(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : folderEntries(folder)) {
        const QString path = dir.filePath(name);
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

#include "ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString join(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}
} // namespace

ProgramFolders::ProgramFolders(const QString& folder) : ProgramFolders(folder, folder) {}

ProgramFolders::ProgramFolders(QString installFolder, QString writtenFolder)
    : installFolder_(std::move(installFolder)), writtenFolder_(std::move(writtenFolder)) {}

ProgramFolders ProgramFolders::forThisProgram() {
    const QString folder = QCoreApplication::applicationDirPath();
    return decide(folder, writable(folder), userDataFolder());
}

// The system's own answer, which knows about ownership and read-only mounts.
bool ProgramFolders::writable(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

ProgramFolders ProgramFolders::decide(const QString& installFolder, bool installWritable,
                                      const QString& userFolder) {
    if (installWritable)
        return ProgramFolders(installFolder);
    QDir().mkpath(userFolder);
    return ProgramFolders(installFolder, userFolder);
}

QString ProgramFolders::userDataFolder() {
    return join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                QStringLiteral("Tavlo_WebServer"));
}

QString ProgramFolders::shipped(const QString& name) const {
    return join(installFolder_, name);
}

QString ProgramFolders::program(const QString& name) const {
    return join(installFolder_, name);
}

QString ProgramFolders::written(const QString& name) const {
    const QString path = join(writtenFolder_, name);
    if (name.contains(QLatin1Char('/')))
        QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString ProgramFolders::editableTemplate(const QString& name) const {
    if (!separate())
        return shipped(name);
    const QString copy = join(writtenFolder_, name);
    if (QFileInfo::exists(copy))
        return copy;
    if (!QFile::copy(shipped(name), copy))
        return shipped(name);
    // The shipped file may be read-only; the user's copy is the user's to edit.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

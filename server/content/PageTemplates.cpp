#include "PageTemplates.h"

#include "DateTimeText.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

bool RestoreTemplate(const QString& shareFolder, const QString& name, const QString& programCopy) {
    const QString target = shareFolder + QLatin1Char('/') + name;
    // A dangling link counts as present: replacing it is the user's business.
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        return false;
    QFile source(programCopy);
    if (!source.copy(target)) {
        // Put back meanwhile by another rebuild (one runs off the event loop).
        if (QFileInfo(target).exists())
            return false;
        throw std::runtime_error("cannot put back " + target.toStdString() + " from " +
                                 programCopy.toStdString() + ": " +
                                 source.errorString().toStdString());
    }
    // The program's copy may be read-only (installed); the share folder's is the user's to edit.
    QFile::setPermissions(target,
                          QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

QString RestoredTemplateLine(const QString& name) {
    return QStringLiteral("\r\n") + DateTimeText() + QLatin1Char(' ') + name +
           QStringLiteral(" was missing from the share folder and has been put back from the "
                          "program's copy.");
}

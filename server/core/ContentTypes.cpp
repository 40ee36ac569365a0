#include "ContentTypes.h"

#include <QHash>
#include <QMimeDatabase>

QByteArray ContentTypeOf(const QString& name) {
    // Every page and file answer asks: the database is searched once per name (a type may
    // need more than the last extension, as .tar.gz does).
    static QHash<QString, QByteArray> known;
    const QString key = name.toLower();
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QByteArray text = type.isValid() && !type.isDefault() ? type.name().toLatin1()
                                                          : QByteArray("application/octet-stream");
    // Only names of the share folder reach here; the table is bounded all the same.
    if (known.size() < 4096)
        known.insert(key, text);
    return text;
}

bool IsShownInBrowser(QByteArrayView contentType) {
    return contentType.startsWith("image/") || contentType.startsWith("audio/") ||
           contentType.startsWith("video/") || contentType.startsWith("text/") ||
           contentType == QByteArrayView("application/pdf");
}

#include "UploadPage.h"

#include <QList>

namespace {
const QByteArray linkStart = "<!--upload-link ";
const QByteArray commentEnd = "-->";
} // namespace

bool IsUploadPageName(const QString& name) {
    return name.compare(QLatin1String(UploadPageName), Qt::CaseInsensitive) == 0;
}

QByteArray UploadPageText(const QByteArray& templateText, bool uploadingAllowed,
                          qint64 maxUploadMB) {
    enum class Keep { Always, WhenOn, WhenOff } keep = Keep::Always;
    QByteArray page;
    page.reserve(templateText.size());
    qsizetype from = 0;
    while (from < templateText.size()) {
        qsizetype end = templateText.indexOf('\n', from);
        end = end < 0 ? templateText.size() : end + 1;
        const QByteArray line = templateText.mid(from, end - from);
        from = end;
        const QByteArray marker = line.trimmed();
        if (marker == "<!--when uploading-->") {
            keep = Keep::WhenOn;
        } else if (marker == "<!--when not uploading-->") {
            keep = Keep::WhenOff;
        } else if (marker == "<!--end-->") {
            keep = Keep::Always;
        } else if (keep == Keep::Always || (keep == Keep::WhenOn) == uploadingAllowed) {
            page += line;
        }
    }
    return page.replace("%MAXUPLOADMB%", QByteArray::number(maxUploadMB));
}

QByteArray WithUploadLinks(const QByteArray& page, bool uploadingAllowed) {
    if (!uploadingAllowed || !page.contains(linkStart))
        return page;
    QByteArray shown;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = page.indexOf(linkStart, from);
        const qsizetype end = at < 0 ? -1 : page.indexOf(commentEnd, at + linkStart.size());
        if (end < 0)
            break;
        shown += page.mid(from, at - from);
        // The blank that closes the marker and the one before "-->" are no part of the link.
        QByteArray link = page.mid(at + linkStart.size(), end - at - linkStart.size());
        if (link.endsWith(' '))
            link.chop(1);
        shown += link;
        from = end + commentEnd.size();
    }
    return shown + page.mid(from);
}

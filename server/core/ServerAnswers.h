#pragma once

#include "http/RequestHead.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the server answers, head and body, for a page or a file of the share folder. The body
// itself is the page's text or the file's bytes, never changed.

// The head of a page answer: 200 with the page, 404 with notfound.htm, 503 with full.htm (which
// also asks the client to come back in five seconds).
QByteArray PageAnswerHead(int status, const QString& pageName, qint64 bodyLength);

// The entity tag of a file of `size` bytes last changed at `modified`: what a file's answer
// carries and what a folder listing for clients that mount the share gives.
QByteArray FileEntityTag(qint64 size, const QDateTime& modified);

// The answer to a request for a file of `size` bytes, last changed at `modified`: the whole
// file (200), one range of it (206) or none when the range lies past the end (416), as the
// request's Range and If-Range headers ask; 304 without a body when If-None-Match names the
// file's entity tag (the client's copy is current). A file a browser shows opens in it; any other
// is saved under `diskName`.
struct FileAnswer {
    QByteArray head;
    qint64 offset = 0; // first byte of the body within the file
    qint64 length = 0; // bytes of the body
    // A new download: the whole file or a range from its first byte; a resume or a seek is not.
    bool newDownload = false;
};
FileAnswer PlanFileAnswer(const RequestHead& request, const QString& diskName, qint64 size,
                          const QDateTime& modified);

#pragma once

#include "TusStore.h"

#include <QByteArray>
#include <QByteArrayView>

// The answers of the resumable-upload protocol: every one names the protocol's version; an
// upload's state goes in headers, a refusal says why in a line of plain text.
namespace TusAnswers {
// 204 to OPTIONS: the version, the extensions, the largest upload and the checksums taken.
QByteArray options(qint64 maxBytes, const QByteArray& allow);
// 201: the upload was created (with `offset` of its bytes taken at once).
QByteArray created(const TusRecord& record);
// 204 to a piece: the new offset.
QByteArray pieceTaken(const TusRecord& record);
// 200 to HEAD: offset, length, the name as metadata, never cached.
QByteArray state(const TusRecord& record);
// 204 to DELETE.
QByteArray removed();
// Any refusal: 409 also says the upload's offset when there is one (`offset` >= 0).
QByteArray refusal(int status, QByteArrayView words, qint64 offset = -1);
} // namespace TusAnswers

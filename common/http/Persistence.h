#pragma once

#include "RequestHead.h"

#include <QByteArray>

// Whether a connection stays open for the client's next request once this request has its
// answer: HTTP/1.1 unless the client says "Connection: close", HTTP/1.0 only with
// "Connection: keep-alive". A request without a Host field is an older or hand-made client's:
// it gets what such clients read to, an answer ended by the close.
bool WantsPersistentConnection(const RequestHead& head);

// The client says it ends the connection after this request's answer: "Connection: close", or
// HTTP/1.0 without "Connection: keep-alive". Such a client sends nothing more on it.
bool AsksToClose(const RequestHead& head);

// The request carries a body (a length above 0, or a transfer coding): after its answer, the
// connection can only go on once that body has been read.
bool HasRequestBody(const RequestHead& head);

// An answer head (which ends "Connection: close", as HttpAnswer writes it) for a connection
// that stays open.
QByteArray PersistentHead(const QByteArray& closingHead);

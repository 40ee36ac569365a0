#pragma once

#include "RouteAnswer.h"
#include "http/RequestHead.h"

#include <QByteArray>
#include <QString>

#include <optional>

class EventSocket;
class ServedContent;
class ServerEngine;

// Sends a page answer (its head, then the page text) as one piece.
void SendPage(EventSocket& socket, int status, const QString& pageName, const QByteArray& pageText);

// The site's answer to a GET (or HEAD) on a connection: the page the request names, or else the
// offered file it names (whole or the range asked for, sent from `socket`); a request that gets
// neither gets notfound.htm as 404 when the share folder has it. Nothing when there is nothing to
// answer with. Throws when the answer cannot be read; the caller then drops the connection.
std::optional<RouteAnswer> AnswerSiteRequest(ServerEngine& engine, ServedContent& content,
                                             EventSocket& socket, const RequestHead& request);

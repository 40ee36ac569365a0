#pragma once

#include "RequestHead.h"
#include "RouteAnswer.h"

#include <QByteArray>
#include <QString>

#include <optional>

class ActivityReport;
class EventSocket;
class ServedContent;
class ServerCounters;

// Sends a page answer (its head, then the page text) as one piece.
void SendPage(EventSocket& socket, int status, const QString& pageName, const QByteArray& pageText);

// The site's answer to a GET (or HEAD) on a connection: the page the request names, or else the
// offered file it names (whole or the range asked for, sent from `socket`); a request that gets
// neither gets notfound.htm as 404 when the share folder has it. Nothing when there is nothing to
// answer with. Throws when the answer cannot be read; the caller then drops the connection. A
// new download, once delivered, counts in Downloads and in the download log.
std::optional<RouteAnswer> AnswerSiteRequest(ServerCounters& counters, ActivityReport& report,
                                             ServedContent& content, EventSocket& socket,
                                             const RequestHead& request);

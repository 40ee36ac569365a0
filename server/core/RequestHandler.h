#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class EventSocket;
class FileSender;
class ServedContent;
class ServerEngine;

// Sends a page answer (its head, then the page text unless `headOnly`) as one piece.
void SendPage(EventSocket& socket, int status, const QString& pageName, const QByteArray& pageText,
              bool headOnly = false);

// Answers one request chunk received on a connection: the chunk is shown and logged, then the
// page it names is sent, or else the offered file it names is started on `sender` (whole or the
// range asked for); a request that gets neither gets notfound.htm as 404 when the share folder
// has it. True when anything was sent. Throws when the request cannot be parsed or its answer
// cannot be read; the caller then drops the connection.
bool HandleRequest(ServerEngine& engine, ServedContent& content, EventSocket& socket,
                   const QByteArray& request, std::unique_ptr<FileSender>& sender);

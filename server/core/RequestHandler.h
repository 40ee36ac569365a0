#pragma once

#include <QByteArray>

#include <memory>

class EventSocket;
class FileSender;
class ServedContent;
class ServerEngine;

// Sends BuildPageResponse of the page text as one piece.
void SendPage(EventSocket& socket, const QByteArray& pageText);

// Answers one request chunk received on a connection: the chunk is shown and logged, then the
// page it names is sent, and the download it names is started on `sender`; a request that gets
// neither gets notfound.htm when the share folder has it. True when anything was sent. Throws when
// the request cannot be parsed or its answer cannot be read; the caller then drops the connection.
bool HandleRequest(ServerEngine& engine, ServedContent& content, EventSocket& socket,
                   const QByteArray& request, std::unique_ptr<FileSender>& sender);

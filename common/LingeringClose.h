#pragma once

class QTcpSocket;

// Ends a connection the way a careful HTTP server does: deliver what is still queued, send FIN,
// then read and discard whatever the peer still sends until it closes or a short time passes.
// Closing with unread bytes in the kernel would make it send a reset and the peer could lose
// the end of the response. Takes ownership of the socket.
void lingerAndClose(QTcpSocket* socket);

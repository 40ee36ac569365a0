#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class LingeringCloses;
class QSocketNotifier;
class SocketListener;

// Event-driven TCP socket used by every connection of both programs. One object can listen,
// carry an accepted connection or make an outgoing one; after close() it can be used again.
// Events arrive on the thread's event loop; a handler shared by many sockets tells them apart
// by what it captured when it connected.
//
// It works on the connection's own non-blocking descriptor. A peer that has finished sending
// (a browser that half-closes after its request) is in state Closing, and what is queued still
// goes out: only a failed send ends the connection on this side.
class EventSocket : public QObject {
    Q_OBJECT
public:
    enum class State {
        Closed,
        Open,
        Listening,
        ConnectionPending,
        ResolvingHost,
        HostResolved,
        Connecting,
        Connected,
        Closing, // the peer has closed; stays so until close() is called here
        Error,
    };
    Q_ENUM(State)

    explicit EventSocket(QObject* parent = nullptr);
    ~EventSocket() override;

    State state() const { return state_; }

    void setLocalPort(quint16 port) { localPort_ = port; }
    // The address listen() binds; by default every local address of both families.
    void setLocalAddress(const QHostAddress& address) { localAddress_ = address; }
    // The port actually bound once listening (useful when 0 asked the system for a free one).
    quint16 localPort() const;
    void setRemoteHost(const QString& host) { remoteHost_ = host; }
    QString remoteHost() const { return remoteHost_; }
    void setRemotePort(quint16 port) { remotePort_ = port; }

    // Listens on the local address and port. False when the port cannot be bound; see
    // errorString().
    bool listen();
    QString errorString() const { return errorString_; }

    // Takes over the pending connection of a ConnectionRequest. A request that no socket
    // accepts before the event handler returns is refused.
    bool accept(qintptr requestId);

    // Starts an outgoing connection and returns at once; connected() tells when it is made
    // (Connected); a failed attempt goes to Error without a signal.
    void connectToRemote();

    // Sends data, at once as far as the system takes it, the rest queued; data leaves in call
    // order. Possible while connected and while the peer has only finished sending (Closing).
    // Progress and completion are reported from the event loop, never from within this call.
    void sendData(const QByteArray& data);
    // Bytes handed to the socket but not yet to the system.
    qint64 bytesQueued() const { return queued_; }
    // A send failed on this connection (what was queued is dropped); also after the peer has
    // closed, when the state alone does not tell.
    bool sendFailed() const { return sendFailed_; }
    // What is written from now on leaves at once, also in small pieces, instead of waiting for
    // the peer to acknowledge what went before (its delayed acknowledgement costs some 40 ms
    // each time). sendData() asks for it from its second write on; whoever writes to the
    // descriptor directly after sendData() asks first.
    void sendPromptly();
    // While on, the system sends only full segments: a long body written straight to the
    // descriptor (sendfile) then leaves in the fewest segments, each call's last piece waiting
    // for the next call's bytes instead of leaving as a small segment of its own. Switching it
    // off sends what waits at once. A new connection starts with it off.
    void sendFullSegments(bool on);
    // The peer has said that it sends nothing more on this connection (its request asked for the
    // connection to close after the answer). Closing then needs no lingering once everything
    // has gone to the system and nothing waits unread: no later byte can turn the end into a
    // reset. Forgotten with the connection.
    void expectNothingMore() { nothingMore_ = true; }
    // The system's descriptor of the connection, -1 when there is none (any more). Writing to it
    // directly is only sound while bytesQueued() is 0.
    qintptr socketDescriptor() const;

    // Everything received and not yet taken.
    QByteArray getData();
    qint64 bytesReceived() const { return bytesReceived_; }

    // Closes at once and makes the socket reusable. Queued data is still delivered and the
    // connection is shut down gracefully (unread request bytes never turn into a reset) by the
    // lingering closes given here, or by the application's shared ones.
    void close();
    void setLingering(LingeringCloses* lingering) { lingering_ = lingering; }

    // Dotted address of the peer; on the listener during connectionRequest, the requester's.
    QString remoteHostIP() const;
    quint16 remotePort() const;

signals:
    // A listening socket has a connection to take: accept(requestId) from a direct handler.
    void connectionRequest(qintptr requestId);
    // An outgoing connection has been made (Connected).
    void connected();
    // bytesTotal: everything received and not yet taken.
    void dataArrival(qint64 bytesTotal);
    void sendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void sendComplete();
    // The connection went to Closing (the peer finished sending) or Error (the connection
    // failed) by itself. Emitted from within the socket's own event: do not close or reuse the
    // socket from a direct handler.
    void connectionLost();

private:
    enum TurnWork : quint8 { FirstRead = 1, Report = 2 };

    void adopt(int descriptor);
    void watchReadable();
    void watchWritable(bool on);
    void releaseDescriptor();
    // Closing at once leaves the peer its whole answer.
    bool closesCleanly() const;
    void onIncoming(int descriptor);
    void onReadable();
    void readFirst();
    void leaveForNextTurn(TurnWork work);
    void forgetTurnWork();
    // The work left for this turn of the event loop.
    void runTurn();
    friend class NextTurn;
    void onWritable();
    // Hands queued pieces to the system until it takes no more; false when the connection
    // failed. Adds what went to `sent`.
    bool writeQueued(qint64& sent);
    void reportSent(qint64 sent);
    void finishConnecting();
    void startConnecting(const QHostAddress& address);
    void peerFinished();
    void fail();

    State state_ = State::Closed;
    quint16 localPort_ = 0;
    QHostAddress localAddress_{QHostAddress::Any};
    QString remoteHost_;
    quint16 remotePort_ = 0;
    qint64 bytesReceived_ = 0;
    QString errorString_;
    SocketListener* listener_ = nullptr;
    LingeringCloses* lingering_ = nullptr;

    int descriptor_ = -1;
    quint64 generation_ = 0; // changes whenever the descriptor is given up
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QByteArray received_;
    std::deque<QByteArray> pieces_; // queued to send, oldest first
    qsizetype frontSent_ = 0;       // of the first piece
    qint64 queued_ = 0;
    qint64 unreported_ = 0; // handed to the system by sendData(), progress not yet reported
    // Work left for the event loop's next turn (NextTurn): the report of what sendData() handed
    // to the system, an accepted connection's first look for data.
    quint8 turnWork_ = 0;
    bool sendFailed_ = false;
    bool nothingMore_ = false;
    bool written_ = false;  // sendData() has written on this connection
    bool promptly_ = false; // sendPromptly() has been asked for
    bool fullSegments_ = false;
    int lookupId_ = -1;
    QHostAddress peerAddress_;
    quint16 peerPort_ = 0;
};

// Dotted text of an address; an IPv4 address seen through a dual-stack socket is shown as IPv4.
QString dottedAddress(const class QHostAddress& address);

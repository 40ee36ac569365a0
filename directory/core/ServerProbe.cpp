#include "ServerProbe.h"

#include "PeerAddress.h"

#include <QNetworkProxy>

namespace {
// The status line is all that is wanted; a server that sends more before it is no server.
constexpr qsizetype kMaxStatusLine = 8 * 1024;

// "HTTP/1.1 200 OK" -> 200; 0 when the line is no status line.
int statusOf(const QByteArray& line) {
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line[8] != ' ')
        return 0;
    bool number = false;
    const int code = line.mid(9, 3).toInt(&number);
    return number && code >= 100 && code <= 999 ? code : 0;
}
} // namespace

ServerProbe::ServerProbe(const QString& address, QObject* parent)
    : QObject(parent), address_(address) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        conclude(Outcome::Failed, QStringLiteral("it did not answer within ") +
                                      QString::number(TimeoutMs / 1000) +
                                      QStringLiteral(" seconds"));
    });
    timeout_.start(TimeoutMs);
    // Begun from the event loop: a connection that fails at once reports from within
    // connectToHost(), and the report must reach whoever connected to finished meanwhile.
    QTimer::singleShot(0, this, &ServerProbe::begin);
}

void ServerProbe::begin() {
    const std::optional<PeerAddress> peer = ParsePeerAddress(address_);
    if (!peer)
        return conclude(Outcome::Failed, QStringLiteral("it is no server address"));
    // Servers are tested directly, never through a proxy the environment may name.
    socket_.setProxy(QNetworkProxy::NoProxy);
    socket_.setReadBufferSize(kMaxStatusLine);
    connect(&socket_, &QTcpSocket::connected, this, &ServerProbe::onConnected);
    connect(&socket_, &QTcpSocket::readyRead, this, &ServerProbe::onReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &ServerProbe::onError);
    socket_.connectToHost(peer->host, peer->port);
}

void ServerProbe::onConnected() {
    socket_.write("GET /files.htm HTTP/1.1\r\nHost: " + address_.toLatin1() +
                  "\r\nUser-Agent: tavlo-directory\r\nConnection: close\r\n\r\n");
}

void ServerProbe::onReadyRead() {
    head_ += socket_.read(kMaxStatusLine - head_.size());
    const qsizetype end = head_.indexOf('\n');
    if (end < 0 && head_.size() < kMaxStatusLine)
        return;
    const int code = statusOf(head_.left(end).trimmed());
    if (code >= 200 && code <= 299)
        conclude(Outcome::Answered, {});
    else if (code != 0)
        conclude(Outcome::Failed,
                 QStringLiteral("it answered with status ") + QString::number(code));
    else
        conclude(Outcome::Failed, QStringLiteral("it sent no HTTP answer"));
}

void ServerProbe::onError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return conclude(Outcome::Failed, QStringLiteral("the connection was refused"));
    case QAbstractSocket::HostNotFoundError:
        return conclude(Outcome::Failed, QStringLiteral("its address could not be found"));
    case QAbstractSocket::RemoteHostClosedError:
        return conclude(Outcome::Failed,
                        head_.isEmpty()
                            ? QStringLiteral("it closed the connection without an answer")
                            : QStringLiteral("it sent no HTTP answer"));
    case QAbstractSocket::SocketResourceError:
    case QAbstractSocket::SocketAddressNotAvailableError:
        return conclude(Outcome::LocalFailure,
                        QStringLiteral("this directory is short of resources for tests (") +
                            socket_.errorString() + QLatin1Char(')'));
    default:
        return conclude(Outcome::Failed, socket_.errorString());
    }
}

void ServerProbe::conclude(Outcome outcome, const QString& reason) {
    if (concluded_)
        return;
    concluded_ = true;
    timeout_.stop();
    socket_.disconnect(this);
    socket_.abort(); // the descriptor goes now, not with a later deletion
    emit finished(outcome, reason);
    deleteLater();
}

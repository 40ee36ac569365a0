#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

// One test of a server: does "http://" + address + "/files.htm" answer with a 2xx status within
// TimeoutMs? Only the status line is awaited; the page itself is not read. Every test has its
// own connection, closed when the test ends, so a flood of tests leaves nothing behind. Reports
// once, then deletes itself; deleting it earlier (with its parent) abandons the test without a
// report.
class ServerProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 10000;

    enum class Outcome {
        Answered,
        Failed,
        // This side could not make the test (no descriptor, no local port): it says nothing
        // about the server.
        LocalFailure,
    };
    Q_ENUM(Outcome)

    ServerProbe(const QString& address, QObject* parent);

    QString address() const { return address_; }

signals:
    // reason says why a server did not pass, for the page and the log.
    void finished(ServerProbe::Outcome outcome, const QString& reason);

private:
    void begin();
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void conclude(Outcome outcome, const QString& reason);

    QString address_;
    QTcpSocket socket_;
    QByteArray head_;
    QTimer timeout_;
    bool concluded_ = false;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// One test of a server: does "http://" + address + "/files.htm" answer with a 2xx status within
// TimeoutMs? Only the status is awaited; the page itself is not read. Reports once, then
// deletes itself; deleting it earlier (with its parent) abandons the test without a report.
class ServerProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int TimeoutMs = 10000;

    ServerProbe(QNetworkAccessManager& network, const QString& address, QObject* parent);
    ~ServerProbe() override;

    QString address() const { return address_; }

signals:
    // reason says why a server did not pass, for the page and the log.
    void finished(bool answered, const QString& reason);

private:
    void onMetaData();
    void onFinished();
    void conclude(bool answered, const QString& reason);
    void releaseReply();

    QString address_;
    QPointer<QNetworkReply> reply_;
    QTimer timeout_;
};

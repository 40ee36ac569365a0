#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

class QNetworkAccessManager;
class RequestLog;
class ServerRegistry;

// Tests every listed server at a fixed interval, all at once and without waiting for any of
// them, and tells the registry how each test went. A server whose test is still running is not
// tested again until it has ended.
class HealthChecks : public QObject {
    Q_OBJECT
public:
    HealthChecks(ServerRegistry& registry, QNetworkAccessManager& network, RequestLog& log,
                 int intervalSeconds, QObject* parent = nullptr);

    // A round now, then one every interval.
    void start();

private:
    void round();
    void recorded(const QString& address, bool answered, const QString& reason);

    ServerRegistry& registry_;
    QNetworkAccessManager& network_;
    RequestLog& log_;
    QTimer timer_;
    QSet<QString> running_;
};

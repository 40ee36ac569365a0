#pragma once

#include "AvahiQtPoll.h"

#include <QObject>
#include <QString>

struct AvahiClient;

// One connection to the system's Avahi daemon (through the system bus), run on Qt's event loop.
// It waits for a daemon that is not running yet and connects again when the daemon restarts;
// what was made on the connection (announcements, browsers) is made again on ready().
class AvahiSession : public QObject {
    Q_OBJECT
public:
    explicit AvahiSession(QObject* parent = nullptr);
    ~AvahiSession() override;

    // Connects, once; later calls do nothing.
    void start();
    // The client while the daemon serves it, else nullptr.
    AvahiClient* client() const { return ready_ ? client_ : nullptr; }
    // The daemon's host name, as this machine is known on the local network.
    QString hostName() const;

signals:
    // The daemon serves the client: announce and browse now.
    void ready();
    // The daemon is changing the host name: announcements are withdrawn until ready() again.
    void hostChanging();
    // The connection is gone: everything made on it is already freed.
    void lost();
    // The daemon cannot be reached, said once per session with the reason.
    void unavailable(const QString& why);

private:
    static void stateChanged(AvahiClient* client, int state, void* self);
    void connectClient();
    void dropClient();
    void reportUnavailable(int error);

    AvahiQtPoll poll_;
    AvahiClient* client_ = nullptr;
    bool started_ = false;
    bool ready_ = false;
    bool reported_ = false;
};

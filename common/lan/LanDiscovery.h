#pragma once

#include "AvahiSession.h"
#include "LanAnnouncement.h"
#include "LanBrowser.h"

#include <QObject>

// Servers on one local network find each other without setup, through the system's Avahi
// daemon: the server program announces itself while it listens and browses for the others; the
// search tool only browses. Without a daemon it says so once (unavailable()) and finds nobody.
//
//   LanDiscovery lan;
//   lan.announce(8080, QStringLiteral("1.0.1"));   // server program, while listening
//   lan.browse();
//   connect(&lan, &LanDiscovery::found, ...);      // lan.servers() at any time
class LanDiscovery : public QObject {
    Q_OBJECT
public:
    explicit LanDiscovery(QObject* parent = nullptr);
    ~LanDiscovery() override;

    void announce(quint16 port, const QString& version) { announcement_.announce(port, version); }
    void withdraw() { announcement_.withdraw(); }
    // The name this server stands under on the network; empty while not announced.
    QString announcedName() const { return announcement_.name(); }
    bool announced() const { return announcement_.established(); }

    void browse() { browser_.start(); }
    // Servers found, in the order found; never this one.
    QList<LanServer> servers() const { return browser_.servers(); }

signals:
    void found(const LanServer& server);
    void lost(const LanServer& server);
    void announcedChanged(bool announced);
    // Once: there is no daemon to ask (the reason as the daemon's library words it).
    void unavailable(const QString& why);

private:
    // Declared first, gone last: what is made on its client is freed before the client.
    AvahiSession session_;
    LanAnnouncement announcement_{session_};
    LanBrowser browser_{session_};
};

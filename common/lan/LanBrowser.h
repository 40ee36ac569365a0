#pragma once

#include "ServerListClient.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class AvahiSession;
struct AvahiServiceBrowser;
struct AvahiServiceResolver;

// A server found on the local network: the address to connect to (as the directory's list gives
// addresses), its service name and its build, both as shown to the user.
struct LanServer {
    QString address;
    QString name;
    QString version;
    bool operator==(const LanServer&) const = default;
};

// The servers with those found on the local network after them, each address once, at most
// ServerListClient::MaxServers in all.
QStringList WithLanServers(QStringList servers, const QList<LanServer>& found);

// Looks for _tavlo._tcp servers on the local network and resolves each to an address: IPv4
// where it has one, else a bracketed IPv6 address; what the address check refuses is left out.
// The list holds each address once, in the order found, at most MaxServers, never the server
// named as the own one. A server that withdraws (or whose daemon says it has gone) leaves it.
class LanBrowser : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxServers = ServerListClient::MaxServers;

    explicit LanBrowser(AvahiSession& session, QObject* parent = nullptr);
    ~LanBrowser() override;

    // Starts looking, once; the results come by found() and lost().
    void start();
    // The own server's service name, never listed.
    void setOwnName(const QString& name);
    QList<LanServer> servers() const { return shown_; }

signals:
    void found(const LanServer& server);
    void lost(const LanServer& server);

private:
    // One server as the daemon sees it on one interface and protocol.
    struct Sighting {
        int interface = 0;
        int protocol = 0;
        AvahiServiceResolver* resolver = nullptr;
        QString address; // empty until resolved (or when refused)
        QString version;
    };
    struct Instance {
        QString name;
        QString domain;
        quint64 order = 0;
        QList<Sighting> sightings;
    };

    static void browsed(AvahiServiceBrowser* browser, int interface, int protocol, int event,
                        const char* name, const char* type, const char* domain, void* self);
    static void resolved(AvahiServiceResolver* resolver, int interface, int protocol, int event,
                         const char* name, const char* type, const char* domain,
                         const char* hostName, const void* address, quint16 port, const void* txt,
                         void* self);
    void begin();
    void sighted(int interface, int protocol, const QString& name, const QString& domain,
                 const char* type);
    void withdrawn(int interface, int protocol, const QString& name, const QString& domain);
    Sighting* sightingOf(AvahiServiceResolver* resolver);
    void freeAll();
    void scheduleUpdate();
    void update();

    AvahiSession& session_;
    AvahiServiceBrowser* browser_ = nullptr;
    bool wanted_ = false;
    QMap<QString, Instance> instances_; // by name and domain
    quint64 nextOrder_ = 0;
    QString ownName_;
    QList<LanServer> shown_;
    bool updatePending_ = false;
};

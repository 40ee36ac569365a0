#include "LanBrowser.h"

#include "AvahiSession.h"
#include "LanServiceText.h"

#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include <QTimer>

#include <algorithm>

namespace {
// A server seen on more interfaces and protocols than this is resolved on the first ones only.
constexpr int kMaxSightings = 8;

QString keyOf(const QString& name, const QString& domain) {
    return name + QLatin1Char('\n') + domain;
}

QString versionOf(const AvahiStringList* txt) {
    AvahiStringList* entry = avahi_string_list_find(const_cast<AvahiStringList*>(txt), "v");
    char* key = nullptr;
    char* value = nullptr;
    size_t size = 0;
    if (!entry || avahi_string_list_get_pair(entry, &key, &value, &size) < 0)
        return {};
    const QString version =
        value ? LanServiceText::BoundedValue(QByteArray(value, qsizetype(size))) : QString();
    avahi_free(key);
    avahi_free(value);
    return version;
}
} // namespace

LanBrowser::LanBrowser(AvahiSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    connect(&session_, &AvahiSession::ready, this, [this] {
        if (wanted_ && !browser_)
            begin();
    });
    connect(&session_, &AvahiSession::lost, this, [this] {
        // Browser and resolvers went with the client; what they found is not known any more.
        browser_ = nullptr;
        instances_.clear();
        scheduleUpdate();
    });
}

LanBrowser::~LanBrowser() {
    freeAll();
}

void LanBrowser::start() {
    if (wanted_)
        return;
    wanted_ = true;
    session_.start();
    if (session_.client())
        begin();
}

void LanBrowser::setOwnName(const QString& name) {
    if (name == ownName_)
        return;
    ownName_ = name;
    scheduleUpdate();
}

void LanBrowser::begin() {
    browser_ = avahi_service_browser_new(
        session_.client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, LanServiceText::TavloType, nullptr,
        AvahiLookupFlags(0),
        [](AvahiServiceBrowser* b, AvahiIfIndex interface, AvahiProtocol protocol,
           AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
           AvahiLookupResultFlags,
           void* self) { browsed(b, interface, protocol, event, name, type, domain, self); },
        this);
}

void LanBrowser::freeAll() {
    if (!session_.client()) {
        browser_ = nullptr; // nothing left to free: the client took them along
        instances_.clear();
        return;
    }
    for (Instance& instance : instances_)
        for (Sighting& sighting : instance.sightings)
            if (sighting.resolver)
                avahi_service_resolver_free(sighting.resolver);
    instances_.clear();
    if (browser_)
        avahi_service_browser_free(browser_);
    browser_ = nullptr;
}

void LanBrowser::browsed(AvahiServiceBrowser* browser, int interface, int protocol, int event,
                         const char* name, const char* type, const char* domain, void* self) {
    auto* browsing = static_cast<LanBrowser*>(self);
    if (browsing->browser_ && browser != browsing->browser_)
        return;
    switch (event) {
    case AVAHI_BROWSER_NEW:
        browsing->sighted(interface, protocol, QString::fromUtf8(name), QString::fromUtf8(domain),
                          type);
        break;
    case AVAHI_BROWSER_REMOVE:
        browsing->withdrawn(interface, protocol, QString::fromUtf8(name),
                            QString::fromUtf8(domain));
        break;
    default:
        break;
    }
}

void LanBrowser::sighted(int interface, int protocol, const QString& name, const QString& domain,
                         const char* type) {
    const QString key = keyOf(name, domain);
    auto it = instances_.find(key);
    if (it == instances_.end()) {
        // Bounded: a network that announces thousands of servers does not fill the memory.
        if (instances_.size() >= MaxServers)
            return;
        it = instances_.insert(key, Instance{name, domain, nextOrder_++, {}});
    }
    Instance& instance = *it;
    for (const Sighting& sighting : instance.sightings)
        if (sighting.interface == interface && sighting.protocol == protocol)
            return;
    if (instance.sightings.size() >= kMaxSightings)
        return;
    Sighting sighting;
    sighting.interface = interface;
    sighting.protocol = protocol;
    // The address of the family the server was seen on: IPv4 is chosen over IPv6 afterwards.
    sighting.resolver = avahi_service_resolver_new(
        session_.client(), interface, protocol, name.toUtf8().constData(), type,
        domain.toUtf8().constData(), protocol, AvahiLookupFlags(0),
        [](AvahiServiceResolver* r, AvahiIfIndex i, AvahiProtocol p, AvahiResolverEvent e,
           const char* n, const char* t, const char* d, const char* host, const AvahiAddress* a,
           uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
           void* self) { resolved(r, i, p, e, n, t, d, host, a, port, txt, self); },
        this);
    instance.sightings.append(sighting);
}

void LanBrowser::withdrawn(int interface, int protocol, const QString& name,
                           const QString& domain) {
    auto it = instances_.find(keyOf(name, domain));
    if (it == instances_.end())
        return;
    QList<Sighting>& sightings = it->sightings;
    for (qsizetype i = 0; i < sightings.size(); ++i) {
        if (sightings[i].interface != interface || sightings[i].protocol != protocol)
            continue;
        if (sightings[i].resolver)
            avahi_service_resolver_free(sightings[i].resolver);
        sightings.removeAt(i);
        break;
    }
    if (sightings.isEmpty())
        instances_.erase(it);
    scheduleUpdate();
}

LanBrowser::Sighting* LanBrowser::sightingOf(AvahiServiceResolver* resolver) {
    for (Instance& instance : instances_)
        for (Sighting& sighting : instance.sightings)
            if (sighting.resolver == resolver)
                return &sighting;
    return nullptr;
}

void LanBrowser::resolved(AvahiServiceResolver* resolver, int, int, int event, const char*,
                          const char*, const char*, const char*, const void* address, quint16 port,
                          const void* txt, void* self) {
    auto* browsing = static_cast<LanBrowser*>(self);
    Sighting* sighting = browsing->sightingOf(resolver);
    if (!sighting)
        return; // still being made: avahi_service_resolver_new has not returned yet
    if (event == AVAHI_RESOLVER_FOUND && address) {
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, static_cast<const AvahiAddress*>(address));
        sighting->address = LanServiceText::ServerAddress(QString::fromLatin1(text), port);
        sighting->version = versionOf(static_cast<const AvahiStringList*>(txt));
    } else {
        sighting->address.clear();
    }
    browsing->scheduleUpdate();
}

void LanBrowser::scheduleUpdate() {
    // Once the daemon's callbacks have returned, and once for a burst of them.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        update();
    });
}

void LanBrowser::update() {
    QList<const Instance*> ordered;
    for (const Instance& instance : std::as_const(instances_))
        ordered.append(&instance);
    std::sort(ordered.begin(), ordered.end(),
              [](const Instance* a, const Instance* b) { return a->order < b->order; });

    QList<LanServer> now;
    for (const Instance* instance : ordered) {
        if (instance->name == ownName_)
            continue;
        const Sighting* chosen = nullptr;
        for (const Sighting& sighting : instance->sightings) {
            if (sighting.address.isEmpty())
                continue;
            const bool ipv4 = !sighting.address.startsWith(QLatin1Char('['));
            if (!chosen || (ipv4 && chosen->address.startsWith(QLatin1Char('['))))
                chosen = &sighting;
        }
        if (!chosen || std::any_of(now.begin(), now.end(), [&](const LanServer& s) {
                return s.address == chosen->address;
            }))
            continue;
        now.append({chosen->address, LanServiceText::ShownName(instance->name), chosen->version});
    }

    const QList<LanServer> before = shown_;
    shown_ = now;
    for (const LanServer& server : before)
        if (!now.contains(server))
            emit lost(server);
    for (const LanServer& server : now)
        if (!before.contains(server))
            emit found(server);
}

QStringList WithLanServers(QStringList servers, const QList<LanServer>& found) {
    for (const LanServer& server : found) {
        if (servers.size() >= ServerListClient::MaxServers)
            break;
        if (!servers.contains(server.address))
            servers << server.address;
    }
    return servers;
}

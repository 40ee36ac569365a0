#include "LanAnnouncement.h"

#include "AvahiSession.h"
#include "LanServiceText.h"

#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

LanAnnouncement::LanAnnouncement(AvahiSession& session, QObject* parent)
    : QObject(parent), session_(session) {
    connect(&session_, &AvahiSession::ready, this, [this] {
        if (wanted_)
            publish();
    });
    connect(&session_, &AvahiSession::hostChanging, this, [this] {
        // Published again under the new host name once the daemon is ready.
        if (group_)
            avahi_entry_group_reset(group_);
        setEstablished(false);
        setName({});
    });
    connect(&session_, &AvahiSession::lost, this, [this] {
        group_ = nullptr; // freed with the client
        setEstablished(false);
        setName({});
    });
}

LanAnnouncement::~LanAnnouncement() {
    forgetGroup();
}

void LanAnnouncement::announce(quint16 port, const QString& version) {
    wanted_ = true;
    port_ = port;
    version_ = version;
    if (group_)
        avahi_entry_group_reset(group_);
    session_.start();
    if (session_.client())
        publish();
}

void LanAnnouncement::withdraw() {
    wanted_ = false;
    forgetGroup();
    setEstablished(false);
    setName({});
}

void LanAnnouncement::forgetGroup() {
    // Freeing the group takes the records off the network (the daemon says goodbye for them).
    if (group_ && session_.client())
        avahi_entry_group_free(group_);
    group_ = nullptr;
}

void LanAnnouncement::groupChanged(AvahiEntryGroup* group, int state, void* self) {
    auto* announcement = static_cast<LanAnnouncement*>(self);
    if (announcement->group_ != group && announcement->group_)
        return;
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        announcement->setEstablished(true);
        break;
    case AVAHI_ENTRY_GROUP_COLLISION:
        // Another server on the network has the name: the daemon's alternative, and again.
        announcement->setEstablished(false);
        announcement->takeAlternativeName();
        announcement->publish();
        break;
    default:
        break;
    }
}

void LanAnnouncement::takeAlternativeName() {
    char* alternative = avahi_alternative_service_name(name_.toUtf8().constData());
    setName(QString::fromUtf8(alternative));
    avahi_free(alternative);
}

void LanAnnouncement::publish() {
    AvahiClient* client = session_.client();
    if (!client || !wanted_)
        return;
    if (!group_) {
        group_ = avahi_entry_group_new(
            client,
            [](AvahiEntryGroup* g, AvahiEntryGroupState state, void* self) {
                groupChanged(g, state, self);
            },
            this);
        if (!group_)
            return;
    }
    if (name_.isEmpty())
        setName(LanServiceText::InstanceName(session_.hostName()));
    const QByteArray version = QByteArrayLiteral("v=") + version_.toUtf8();
    // Bounded: a name the daemon keeps refusing as taken is not tried for ever.
    constexpr int kMaxRenames = 20;
    for (int attempt = 0; attempt < kMaxRenames; ++attempt) {
        avahi_entry_group_reset(group_);
        const QByteArray name = name_.toUtf8();
        int error = avahi_entry_group_add_service(
            group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name.constData(),
            LanServiceText::TavloType, nullptr, nullptr, port_, "path=/files.htm",
            version.constData(), nullptr);
        if (error == AVAHI_OK)
            error = avahi_entry_group_add_service(
                group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name.constData(),
                LanServiceText::HttpType, nullptr, nullptr, port_, "path=/", nullptr);
        if (error == AVAHI_ERR_COLLISION) {
            takeAlternativeName();
            continue;
        }
        if (error == AVAHI_OK)
            avahi_entry_group_commit(group_);
        return;
    }
}

void LanAnnouncement::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged(name_);
}

void LanAnnouncement::setEstablished(bool established) {
    if (established == established_)
        return;
    established_ = established;
    emit establishedChanged(established_);
}

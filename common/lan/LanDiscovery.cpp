#include "LanDiscovery.h"

LanDiscovery::LanDiscovery(QObject* parent) : QObject(parent) {
    connect(&session_, &AvahiSession::unavailable, this, &LanDiscovery::unavailable);
    connect(&browser_, &LanBrowser::found, this, &LanDiscovery::found);
    connect(&browser_, &LanBrowser::lost, this, &LanDiscovery::lost);
    connect(&announcement_, &LanAnnouncement::establishedChanged, this,
            &LanDiscovery::announcedChanged);
    // The own server is never among those found, also after it took another name.
    connect(&announcement_, &LanAnnouncement::nameChanged, &browser_, &LanBrowser::setOwnName);
}

LanDiscovery::~LanDiscovery() = default;

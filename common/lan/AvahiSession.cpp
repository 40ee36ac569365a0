#include "AvahiSession.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>

#include <QTimer>

namespace {
constexpr int kReconnectMs = 1000;
} // namespace

AvahiSession::AvahiSession(QObject* parent) : QObject(parent) {}

AvahiSession::~AvahiSession() {
    // Before the adapter goes: the client frees its watches and timeouts through it.
    if (client_)
        avahi_client_free(client_);
}

void AvahiSession::start() {
    if (started_)
        return;
    started_ = true;
    connectClient();
}

QString AvahiSession::hostName() const {
    const char* name = client_ ? avahi_client_get_host_name(client_) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

void AvahiSession::connectClient() {
    int error = 0;
    // Waits for a daemon that is not running (yet) instead of failing.
    AvahiClient* made = avahi_client_new(
        poll_.api(), AVAHI_CLIENT_NO_FAIL,
        [](AvahiClient* c, AvahiClientState state, void* self) { stateChanged(c, state, self); },
        this, &error);
    if (!made) {
        client_ = nullptr;
        reportUnavailable(error); // no system bus to wait on
        return;
    }
    client_ = made;
}

void AvahiSession::stateChanged(AvahiClient* client, int state, void* self) {
    auto* session = static_cast<AvahiSession*>(self);
    // Called from inside avahi_client_new too, before it has returned the client.
    session->client_ = client;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        session->ready_ = true;
        emit session->ready();
        break;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        emit session->hostChanging();
        break;
    case AVAHI_CLIENT_CONNECTING:
        session->reportUnavailable(AVAHI_ERR_NO_DAEMON);
        break;
    case AVAHI_CLIENT_FAILURE: {
        session->ready_ = false;
        session->reportUnavailable(avahi_client_errno(client));
        // Not inside the client's own callback: freed from the loop, and a new client waits for
        // the daemon a moment later (a daemon that keeps failing is not asked in a tight loop).
        QTimer::singleShot(0, session, [session, client] {
            if (session->client_ != client)
                return;
            session->dropClient();
            QTimer::singleShot(kReconnectMs, session, [session] {
                if (!session->client_)
                    session->connectClient();
            });
        });
        break;
    }
    default:
        break;
    }
}

void AvahiSession::dropClient() {
    AvahiClient* client = client_;
    client_ = nullptr;
    ready_ = false;
    avahi_client_free(client);
    emit lost();
}

void AvahiSession::reportUnavailable(int error) {
    if (reported_)
        return;
    reported_ = true;
    emit unavailable(QString::fromUtf8(avahi_strerror(error)));
}

#pragma once

#include <avahi-common/watch.h>

#include <QObject>

// Avahi's main-loop interface (AvahiPoll) on Qt's event loop: descriptor watches become socket
// notifiers and timeouts single-shot timers, so the Avahi client runs on the interface thread
// like every other event source. Watches and timeouts left over when the adapter goes are
// released with it.
//
//   AvahiQtPoll poll;
//   AvahiClient* client = avahi_client_new(poll.api(), flags, callback, data, &error);
class AvahiQtPoll : public QObject {
public:
    explicit AvahiQtPoll(QObject* parent = nullptr);
    ~AvahiQtPoll() override;

    const AvahiPoll* api() const { return &api_; }

private:
    AvahiPoll api_{};
};

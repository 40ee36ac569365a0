#pragma once

#include "ConnectionLimits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class QSocketNotifier;

// Ends connections the way a careful HTTP server does: deliver what is still queued, send FIN,
// then read and discard whatever the peer still sends until it closes. Closing with unread bytes
// in the kernel would make it send a reset and the peer could lose the end of the response.
// Each closing connection lingers at most lingerMs, and at most maxLingering linger at once: the
// oldest is aborted to make room, so peers that never close cannot pile up descriptors.
class LingeringCloses : public QObject {
    Q_OBJECT
public:
    explicit LingeringCloses(QObject* parent = nullptr);
    ~LingeringCloses() override;

    void setLimits(int lingerMs, int maxLingering);

    // Takes over the connected descriptor with the bytes not yet sent on it.
    void close(int descriptor, QByteArray unsent);
    int count() const { return int(closing_.size()); }

    // The one for sockets nobody gave another: a child of the application object, so it ends
    // with it.
    static LingeringCloses* shared();

private:
    struct Closing;
    bool openWatchSet();
    // Adds the record's descriptor to the watch set, or changes what it is watched for.
    bool watch(Closing* closing, int operation);
    void onReady();
    Closing* find(int descriptor) const;
    void check();
    // Sends what is left, then shuts the sending side; false when the connection failed.
    bool flush(Closing* closing);
    void finish(Closing* closing);

    std::deque<std::unique_ptr<Closing>> closing_; // oldest first
    std::vector<std::unique_ptr<Closing>> spare_;  // done, kept for the next close
    int watchSet_ = -1;
    QSocketNotifier* watchNotifier_ = nullptr;
    QElapsedTimer clock_;
    QTimer check_;
    int lingerMs_ = ConnectionLimits{}.lingerMs;
    int maxLingering_ = ConnectionLimits{}.maxLingering;
};

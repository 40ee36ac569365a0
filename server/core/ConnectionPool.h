#pragma once

#include "BrowserUploads.h"
#include "ConnectionAdmission.h"
#include "ConnectionDeadlines.h"
#include "ConnectionSession.h"
#include "LingeringClose.h"
#include "UploadReceiver.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class ServedContent;
class ServerEngine;

// The connection slots behind the listener (socket 0 of the engine): slots 1 to
// MaxConnections, created once and reused. Admission (slot choice, bans, the overflow answer) is
// ConnectionAdmission; each slot's connection is a ConnectionSession with a phase and a deadline;
// closing connections linger in LingeringCloses. Each chunk a slot receives goes to the upload
// receivers first (a peer's upload, a browser's upload) and is otherwise a request. A connection is
// closed once its response has gone, and one coarse timer closes every connection whose phase has
// run past its deadline.
class ConnectionPool : public QObject, private UploadHost {
    Q_OBJECT
public:
    ConnectionPool(ServerEngine& engine, ServedContent& content, QObject* parent = nullptr);
    ~ConnectionPool() override;

    // Creates slots 1 to count (once, at start-up).
    void createSlots(int count);
    int slotCount() const { return int(sessions_.size()) - 1; }
    // Slot 1..slotCount(); nullptr outside.
    EventSocket* slot(int index);
    EventSocket& rejected() { return admission_.rejected(); }

    void loadBanList() { admission_.loadBanList(); }
    const QStringList& banList() const { return admission_.banList(); }
    void setBanList(const QStringList& list) { admission_.setBanList(list); }

    // Bytes sent of the current response on socket 0..slotCount(); back to 0 once all of it
    // has been handed over.
    qint64 connectionBytesSent(int index) const;

    UploadReceiver& uploads() { return uploads_; }
    BrowserUploads& browserUploads() { return browserUploads_; }

    const ConnectionDeadlines& deadlines() const { return deadlines_; }
    void setDeadlines(const ConnectionDeadlines& deadlines);
    // Connections closing on this side that still drain.
    int lingeringCount() const { return lingering_.count(); }

    // Closes a slot (after its response, on a ban, on a failure, past its deadline, or from
    // the Active Connections window); an upload running on it ends.
    void closeSlot(int index) override;

    // For admission: slots whose peer has gone and that have nothing left to send are closed.
    void reclaimLostSlots();
    // For admission: the slot has just accepted a connection.
    void slotAccepted(int index);

signals:
    void bytesSentChanged(int index, qint64 total);

private:
    ConnectionSession& session(int index) { return *sessions_[size_t(index)]; }
    static qint64 now() { return MonotonicMs(); }
    void onDataArrival(int index);
    // Below onDataArrival: may throw, which closes the connection.
    void takeChunk(int index);
    void answer(int index, const QByteArray& request);
    void browserUploadStep(int index, const BrowserUploads::Step& step);
    // The answer has been handed to the socket: the connection closes once all of it has gone.
    void answered(int index);
    void watchSender(int index);
    // True when the whole response has been handed to the system.
    bool onSendProgress(int index, qint64 bytesSent);
    void onSendComplete(int index);
    void onConnectionLost(int index);
    void checkDeadlines();
    void sendOnSlot(int index, const QByteArray& bytes) override;
    bool shareNameTaken(const QString& name) override;
    void fileReceived(const QString& name) override;
    void resumeLater(int index) override;

    ServerEngine& engine_;
    ServedContent& content_;
    ConnectionDeadlines deadlines_;
    LingeringCloses lingering_;
    std::vector<std::unique_ptr<ConnectionSession>> sessions_; // element 0 stands for the listener
    ConnectionAdmission admission_;
    UploadReceiver uploads_;
    BrowserUploads browserUploads_;
    QTimer deadlineCheck_;
};

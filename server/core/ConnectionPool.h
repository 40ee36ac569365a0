#pragma once

#include "BrowserUploads.h"
#include "ConnectionAdmission.h"
#include "ConnectionDeadlines.h"
#include "ConnectionSession.h"
#include "DavShare.h"
#include "LingeringClose.h"
#include "RouteAnswer.h"
#include "ServerRoutes.h"
#include "TusUploads.h"
#include "UploadReceiver.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class ProgramFolders;
class ServedContent;
class ServerLogs;
class UserInteraction;

// The connection slots behind the listener (socket 0): slots 1 to
// MaxConnections, created once and reused. Admission (slot choice, bans, the overflow answer) is
// ConnectionAdmission; each slot's connection is a ConnectionSession with a phase and a deadline;
// closing connections linger in LingeringCloses. Each chunk a slot receives goes to the running
// upload of the slot, else to the peer protocol's commands, else to the slot's request head;
// a complete head is routed by ServerRoutes. A connection is closed once its response has gone,
// and one coarse timer closes every connection whose phase has run past its deadline.
class ConnectionPool : public QObject, private UploadHost {
    Q_OBJECT
public:
    // Serves `content` to the connections `listener` is asked for; banlist.dat is read from
    // `folders`, every chunk and answer is in `logs` and the pane (`uploads.report`), and uploads
    // reach the share folder through `uploads`.
    ConnectionPool(EventSocket& listener, const ProgramFolders& folders, ServerLogs& logs,
                   const UploadParts& uploads, UserInteraction& interaction, ServedContent& content,
                   QObject* parent = nullptr);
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
    TusUploads& tusUploads() { return tusUploads_; }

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
    // For admission when every slot is busy: a connection kept open that waits for a next
    // request (the longest waiting first), or 0.
    int idlePersistentSlot() const;

signals:
    void bytesSentChanged(int index, qint64 total);

private:
    ConnectionSession& session(int index) { return *sessions_[size_t(index)]; }
    static qint64 now() { return MonotonicMs(); }
    void onDataArrival(int index);
    // Below onDataArrival: may throw, which closes the connection.
    void takeChunk(int index);
    // The request head grows by these bytes; once complete, the request is routed.
    void readHead(int index, const QByteArray& bytes);
    // A head that cannot be taken: the status answers it, then the connection closes.
    void refuse(int index, int status);
    void route(int index, const RequestHead& head, const QByteArray& rest);
    void sendAnswer(int index, RouteAnswer&& answer, const RequestHead& request);
    void bodyStep(int index, BodyRoute& route, BodyRoute::Step step);
    BodyRoute& bodyRoute(ServerRoute route);
    // The answer has been handed to the socket: once all of it has gone, the connection closes
    // or, persistent, waits for its next request.
    void answered(int index);
    void answerDone(int index);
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
    QString peerAddressOf(int index) const override;

    ServerLogs& logs_;
    UploadParts parts_;
    ServedContent& content_;
    ConnectionDeadlines deadlines_;
    LingeringCloses lingering_;
    std::vector<std::unique_ptr<ConnectionSession>> sessions_; // element 0 stands for the listener
    ConnectionAdmission admission_;
    UploadReceiver uploads_;
    BrowserUploads browserUploads_;
    TusUploads tusUploads_;
    DavShare dav_;
    QTimer deadlineCheck_;
};

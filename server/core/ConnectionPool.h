#pragma once

#include "EventSocket.h"
#include "FileSender.h"
#include "UploadReceiver.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class ServedContent;
class ServerEngine;

// The connection sockets behind the listener (socket 0 of the engine): slots 1 to
// MaxConnections, reused; the overflow socket that answers full.htm when every slot is busy;
// the ban list; the bytes sent per socket. Each chunk a slot receives goes to the upload
// receiver first and is otherwise a request. A connection is closed once its response has gone.
class ConnectionPool : public QObject, private UploadHost {
    Q_OBJECT
public:
    ConnectionPool(ServerEngine& engine, ServedContent& content, QObject* parent = nullptr);
    ~ConnectionPool() override;

    // Creates slots 1 to count (once, at start-up).
    void createSlots(int count);
    int slotCount() const { return int(slots_.size()) - 1; }
    // Slot 1..slotCount(); nullptr outside.
    EventSocket* slot(int index);
    EventSocket& rejected() { return rejected_; }

    // banlist.dat of the program folder, created empty when missing.
    void loadBanList();
    const QStringList& banList() const { return banList_; }
    void setBanList(const QStringList& list) { banList_ = list; }

    // Bytes sent of the current response on socket 0..slotCount(); back to 0 once all of it
    // has been handed over.
    qint64 connectionBytesSent(int index) const;

    UploadReceiver& uploads() { return uploads_; }

    // Closes a slot (after its response, on a ban, on a failure, or from the Active
    // Connections window); an upload running on it ends.
    void closeSlot(int index) override;

signals:
    void bytesSentChanged(int index, qint64 total);

private:
    struct Slot {
        std::unique_ptr<EventSocket> socket;
        std::unique_ptr<FileSender> sender; // the download being streamed
        bool answered = false;              // later chunks are no new requests
        qint64 bytesSent = 0;
    };

    void onConnectionRequest(qintptr requestId);
    void acceptOn(int index, qintptr requestId);
    void answerOverflow(qintptr requestId);
    void onDataArrival(int index);
    void watchSender(int index);
    // True when the whole response has been handed to the system.
    bool onSendProgress(int index, qint64 bytesSent);
    void onSendComplete(int index);
    // The running upload's peer went away: take what arrived, then end the upload.
    void endLostUpload();
    void sendOnSlot(int index, const QByteArray& bytes) override;
    void reloadShareFolder() override;

    ServerEngine& engine_;
    ServedContent& content_;
    std::vector<Slot> slots_; // element 0 stands for the listener
    EventSocket rejected_;
    QStringList banList_;
    UploadReceiver uploads_;
};

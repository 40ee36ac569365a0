#pragma once

#include "EventSocket.h"

#include <QObject>
#include <QStringList>

class ActivityReport;
class ConnectionPool;
class ProgramFolders;
class ServedContent;

// Who gets a slot: a connection request first reclaims slots whose peer has gone, then takes
// the lowest free slot, logs the connection and checks the peer against the ban list. When every
// slot is busy, a connection kept open for a next request gives way; when none is, the overflow
// socket answers full.htm (503) and closes once the page has gone.
class ConnectionAdmission : public QObject {
    Q_OBJECT
public:
    // Takes the listener's connection requests; banlist.dat is read from `folders`.
    ConnectionAdmission(EventSocket& listener, const ProgramFolders& folders,
                        ActivityReport& report, ServedContent& content, ConnectionPool& pool);

    // banlist.dat of the program folder, created empty when missing.
    void loadBanList();
    const QStringList& banList() const { return banList_; }
    void setBanList(const QStringList& list) { banList_ = list; }

    EventSocket& rejected() { return rejected_; }

private:
    // The error boundary of a request to connect; what it calls may throw.
    void onConnectionRequest(qintptr requestId);
    // Gives the request the slot; `given` is the slot once it holds the connection.
    void acceptOn(int index, qintptr requestId, int& given);
    void answerOverflow(qintptr requestId);

    EventSocket& listener_;
    const ProgramFolders& folders_;
    ActivityReport& report_;
    ServedContent& content_;
    ConnectionPool& pool_;
    EventSocket rejected_;
    QStringList banList_;
};

#include "ConnectionAdmission.h"

#include "ActivityReport.h"
#include "BanList.h"
#include "ConnectionPool.h"
#include "ProgramFolders.h"
#include "RequestHandler.h"
#include "ServedContent.h"

#include <exception>

namespace {
const QString fullPage = QStringLiteral("full.htm");
} // namespace

ConnectionAdmission::ConnectionAdmission(EventSocket& listener, const ProgramFolders& folders,
                                         ActivityReport& report, ServedContent& content,
                                         ConnectionPool& pool)
    : listener_(listener), folders_(folders), report_(report), content_(content), pool_(pool) {
    connect(&listener_, &EventSocket::connectionRequest, this,
            &ConnectionAdmission::onConnectionRequest);
    // The overflow socket only answers; whatever its peer sends is read and dropped, and the
    // connection ends once its page has gone, so no client can hold it.
    connect(&rejected_, &EventSocket::dataArrival, this, [this] { rejected_.getData(); });
    connect(&rejected_, &EventSocket::sendComplete, this, [this] { rejected_.close(); });
}

void ConnectionAdmission::loadBanList() {
    banList_ = BanList::load(folders_.written(QStringLiteral("banlist.dat")));
}

void ConnectionAdmission::onConnectionRequest(qintptr requestId) {
    // Error boundary of a request to connect: whatever fails while it is taken (a log that
    // cannot be written, full.htm) closes the connection it was given, and the server goes on.
    int given = 0; // the slot that took it; 0 while none has
    try {
        pool_.reclaimLostSlots();
        for (int i = 1; i <= pool_.slotCount(); ++i) {
            if (pool_.slot(i)->state() == EventSocket::State::Closed) {
                acceptOn(i, requestId, given);
                return;
            }
        }
        // A connection kept open for a next request never costs a new visitor its answer.
        if (const int idle = pool_.idlePersistentSlot(); idle > 0) {
            pool_.closeSlot(idle);
            acceptOn(idle, requestId, given);
            return;
        }
        answerOverflow(requestId);
    } catch (const std::exception&) {
        if (given > 0)
            pool_.closeSlot(given);
        else
            rejected_.close();
    }
}

void ConnectionAdmission::acceptOn(int index, qintptr requestId, int& given) {
    EventSocket& socket = *pool_.slot(index);
    const QString requester = listener_.remoteHostIP();
    if (!socket.accept(requestId))
        return;
    given = index;
    pool_.slotAccepted(index);
    report_.connected(requester);
    if (BanList::contains(banList_, socket.remoteHostIP())) {
        report_.banned();
        pool_.closeSlot(index);
    }
}

void ConnectionAdmission::answerOverflow(qintptr requestId) {
    if (rejected_.state() != EventSocket::State::Closed)
        rejected_.close();
    if (!content_.pageExists(fullPage))
        return;
    const QByteArray text = content_.pageText(fullPage);
    if (rejected_.accept(requestId))
        SendPage(rejected_, 503, fullPage, text);
}

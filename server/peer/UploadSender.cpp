#include "UploadSender.h"

#include "EventSocket.h"
#include "FileSender.h"
#include "PeerAddress.h"
#include "TransferControls.h"
#include "UserInteraction.h"
#include "UserOperation.h"
#include "Waits.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {
// The longest a connection attempt is given before it counts as failed.
constexpr int kConnectWaitMs = 2000;
// A send that makes no progress for this long has failed.
constexpr int kStalledSendMs = 60000;
// How long the receiver is given to close its end after "END".
constexpr int kCloseWaitMs = 5000;

bool isConnecting(EventSocket::State state) {
    return state == EventSocket::State::ResolvingHost ||
           state == EventSocket::State::HostResolved || state == EventSocket::State::Connecting;
}

QString kilobytesText(qint64 bytes) {
    // Whole kilobytes, rounded, so that the number is what the unit says.
    return QString::number((bytes + 512) / 1024) + QStringLiteral(" KB");
}
} // namespace

UploadSender::UploadSender(UserInteraction& ui, EventSocket& sckConnect, QObject* parent)
    : QObject(parent), ui_(ui), sckConnect_(sckConnect) {
    connect(&sckConnect_, &EventSocket::dataArrival, this, &UploadSender::onDataArrival);
}

bool UploadSender::ending() const {
    return ui_.ending();
}

void UploadSender::onDataArrival() {
    // The go-ahead counts only as the whole of one received piece.
    if (sckConnect_.getData() == "BEGINTRANSFER")
        transferReady_ = true;
}

void UploadSender::UploadBatch(TransferControls& controls) {
    if (controls.chosenServer().isEmpty()) {
        ui_.message(QStringLiteral("Please select a server to upload to."));
        return;
    }
    // The button's whole work; a failure below it ends the batch with one message.
    RunUserOperation(
        ui_, QStringLiteral("There was an error sending file(s)."),
        [&] {
            const QStringList names = controls.selectedLocalFiles();
            for (const QString& name : names) {
                if (ending())
                    return;
                const QString upper = name.toUpper();
                bool exists = false;
                for (const QString& offered : controls.remoteFiles())
                    exists = exists || offered.toUpper() == upper;
                if (exists) {
                    controls.appendTransferLine(QStringLiteral("Can not upload ") + name +
                                                QStringLiteral(", file already exists."));
                    continue;
                }
                const QString address = controls.chosenServer();
                const QString failed = QStringLiteral("Could not make connection to ") + address;
                if (ConnectToServer(address, 80))
                    controls.appendTransferLine(failed);
                disarmAwaitReply();
                while (isConnecting(sckConnect_.state()) && !AwaitReply(sckConnect_) && !ending())
                    LetEventsRun();
                disarmAwaitReply();
                if (sckConnect_.state() != EventSocket::State::Connected)
                    controls.appendTransferLine(failed);
                else
                    UploadFile(controls, sckConnect_, "UPLOAD FILE", controls.localFolder(), name);
            }
        },
        [this] { sckConnect_.close(); });
}

bool UploadSender::ConnectToServer(const QString& address, quint16 port) {
    if (sckConnect_.state() != EventSocket::State::Closed)
        return true;
    const std::optional<PeerAddress> peer = ParsePeerAddress(address, port);
    if (!peer)
        return true; // never a host made of whatever a page or the user gave
    sckConnect_.setRemoteHost(peer->host);
    sckConnect_.setRemotePort(peer->port);
    sckConnect_.connectToRemote();
    // Up to two seconds to connect; a connection made (or failed) sooner ends the wait.
    QElapsedTimer waited;
    waited.start();
    while (isConnecting(sckConnect_.state()) && waited.elapsed() < kConnectWaitMs && !ending())
        LetEventsRun();
    const EventSocket::State state = sckConnect_.state();
    if (isConnecting(state) || state == EventSocket::State::Error) {
        sckConnect_.close();
        return true;
    }
    LetEventsRun();
    return false;
}

bool UploadSender::AwaitReply(EventSocket& socket) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (!awaitArmed_) {
        awaitDeadline_ = now + reminderSeconds_;
        awaitArmed_ = true;
        return false;
    }
    if (now <= awaitDeadline_)
        return false;
    const bool wait = ui_.askYesNo(
        QStringLiteral("The remote machine has not responded to your upload transfer request.  "
                       "Would you like to continue to wait for a response?"));
    awaitArmed_ = false;
    if (wait && !ending())
        return false;
    socket.close();
    return true;
}

bool UploadSender::waitForReply(TransferControls& controls, EventSocket& socket,
                                const QString& name) {
    controls.appendTransferLine(QStringLiteral("Waiting for response from remote machine..."));
    disarmAwaitReply();
    for (;;) {
        const bool declined = AwaitReply(socket);
        if (transferReady_)
            return true;
        if (declined) {
            ui_.message(QStringLiteral("You have cancelled the file transfer."));
            return false;
        }
        // A receiver that refuses (uploads off, a name it won't take, a file it already has)
        // closes the connection instead of answering: no reply can come any more.
        if (socket.state() != EventSocket::State::Connected || ending()) {
            socket.close();
            if (!ending())
                controls.appendTransferLine(
                    QStringLiteral("The remote machine refused the upload of ") + name +
                    QLatin1Char('.'));
            return false;
        }
        LetEventsRun();
    }
}

void UploadSender::UploadFile(TransferControls& controls, EventSocket& socket,
                              const QByteArray& firstPiece, const QString& folder,
                              const QString& name) {
    // Nothing of the file before is left beside this one's size and progress.
    controls.setCurrentFileText(QStringLiteral("0"));
    controls.setProgressText(QStringLiteral("0"));
    transferReady_ = false;
    socket.sendData(firstPiece);
    socket.sendData("||" + name.toUtf8() + "||");
    transferReady_ = false;
    if (!waitForReply(controls, socket, name))
        return;
    transferReady_ = false;
    controls.appendTransferLine(QStringLiteral("Transferring ") + name + QStringLiteral(" to ") +
                                controls.chosenServer());
    if (!uploadBody(controls, socket, folder, name)) {
        // This file's transfer failed; the batch goes on with the next.
        socket.close();
        ui_.message(QStringLiteral("Error in sendfile"));
        return;
    }
    if (ending())
        return;
    controls.appendTransferLine(QStringLiteral("File transfer complete... ") + name);
    controls.appendRemoteFile(name);
}

bool UploadSender::uploadBody(TransferControls& controls, EventSocket& socket,
                              const QString& folder, const QString& name) {
    // The kernel copies the file from the page cache into the connection as it drains: the
    // same bytes as reading it piece by piece, memory bounded by the socket's send buffer, and
    // no copy through this process. A file that has gone is an error, never created empty.
    std::unique_ptr<FileSender> file = FileSender::open(socket, LocalFilePath(folder, name));
    if (!file)
        return false;
    const qint64 length = file->unqueued();
    controls.setCurrentFileText(kilobytesText(length));
    if (length > 0) {
        qint64 sent = 0;
        bool failed = false;
        QEventLoop loop;
        QTimer stalled;
        stalled.setSingleShot(true);
        connect(file.get(), &FileSender::sent, &loop, [&](qint64 bytes) {
            sent += bytes;
            controls.setProgressText(kilobytesText(sent));
            stalled.start(kStalledSendMs);
            if (file->allQueued())
                loop.quit();
        });
        connect(file.get(), &FileSender::failed, &loop, [&] {
            failed = true;
            loop.quit();
        });
        connect(&socket, &EventSocket::sendProgress, file.get(), &FileSender::pump);
        connect(&stalled, &QTimer::timeout, &loop, &QEventLoop::quit);
        stalled.start(kStalledSendMs);
        while (!file->allQueued() && !failed && stalled.isActive() && !ending())
            loop.exec();
        if (ending())
            return true;
        if (!file->allQueued())
            return false;
    }
    file.reset();
    socket.sendData("END");
    LetEventsRun();
    LetEventsRun();
    if (!waitForDrain(socket) || socket.sendFailed())
        return false;
    waitForClose(socket);
    return true;
}

bool UploadSender::waitForDrain(EventSocket& socket) {
    QEventLoop loop;
    QTimer stalled;
    stalled.setSingleShot(true);
    connect(&socket, &EventSocket::sendProgress, &loop, [&] {
        if (socket.bytesQueued() == 0)
            loop.quit();
        stalled.start(kStalledSendMs);
    });
    connect(&socket, &EventSocket::connectionLost, &loop, &QEventLoop::quit);
    connect(&stalled, &QTimer::timeout, &loop, &QEventLoop::quit);
    stalled.start(kStalledSendMs);
    while (socket.bytesQueued() > 0 && !socket.sendFailed() && !ending() && stalled.isActive())
        loop.exec();
    return socket.bytesQueued() == 0 || ending();
}

void UploadSender::waitForClose(EventSocket& socket) {
    // The receiver closes its end once it has the whole file. Its close (or five seconds)
    // ends the wait; the socket is closed here either way.
    if (socket.state() == EventSocket::State::Connected && !ending()) {
        QEventLoop loop;
        QTimer::singleShot(kCloseWaitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        connect(&socket, &EventSocket::connectionLost, &loop, &QEventLoop::quit);
        loop.exec();
    }
    socket.close();
}

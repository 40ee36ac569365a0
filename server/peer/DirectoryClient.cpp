#include "DirectoryClient.h"

#include "DataFile.h"
#include "DirectoryServer.h"
#include "EntryLines.h"
#include "EventSocket.h"
#include "PeerAddress.h"
#include "ServedContent.h"
#include "ServerCache.h"
#include "ServerEngine.h"
#include "TransferControls.h"
#include "UrlDownload.h"
#include "UserInteraction.h"
#include "Waits.h"
#include "lan/LanDiscovery.h"

namespace {
// A fetch of a list page gives up after this long.
constexpr int kFetchTimeoutMs = 30000;

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}
} // namespace

DirectoryClient::DirectoryClient(ServerEngine& engine, EventSocket& sckConnect)
    : engine_(engine), sckConnect_(sckConnect) {
    const DirectoryServerChoice configured = ConfiguredDirectoryServer();
    directoryAddress_ = configured.address;
    refused_ = configured.refused;
}

LanDiscovery& DirectoryClient::lan() {
    return engine_.lan();
}

void DirectoryClient::ChooseDirectoryServer() {
    UserInteraction& ui = engine_.interaction();
    const QString answer = ui.inputBox(
        text("Enter the address of the directory server (a host name or IP address, with an "
             "optional :port).  Leave it empty to find servers on the local network only."),
        text("Directory Server"), directoryAddress_);
    if (answer.isEmpty()) {
        // Cancel gives an empty answer too: the local network only is taken when confirmed.
        if (!ui.askYesNo(text("Use no directory server and find servers on the local network "
                              "only?")))
            return;
    } else if (!IsDirectoryServerAddress(answer)) {
        ui.message(text(DirectoryTexts::NotValid));
        return;
    }
    StoreDirectoryServer(answer);
    setDirectoryServerAddress(answer);
}

QString DirectoryClient::pageUrl(const char* page) const {
    return QStringLiteral("http://") + directoryAddress_ + QLatin1Char('/') + text(page);
}

void DirectoryClient::LoadServerList(TransferControls& controls) {
    if (!refused_.isEmpty())
        controls.appendTransferLine(text(DirectoryTexts::Refused) + refused_);
    if (!directoryAddress_.isEmpty())
        loadDirectoryList(controls);
    for (const LanServer& server : engine_.lan().servers())
        AddLanServer(controls, server);
}

void DirectoryClient::AddLanServer(TransferControls& controls, const LanServer& server) {
    // Listed once: by the directory, typed in or found before.
    if (!controls.serverEntries().contains(server.address))
        controls.appendLanServer(server.address, server.name);
}

void DirectoryClient::RemoveLanServer(TransferControls& controls, const LanServer& server) {
    controls.removeLanServer(server.address);
}

void DirectoryClient::loadDirectoryList(TransferControls& controls) {
    controls.appendTransferLine(text("Getting server list from main server..."));
    const QString cache = engine_.folders().written(QStringLiteral("ips.dat"));
    if (!DownloadUrlToFile(pageUrl("list.htm"), cache, kFetchTimeoutMs, MaxListBytes)) {
        controls.appendTransferLine(
            text("Server list retrieval unsuccessful...please try again later."));
        return;
    }
    controls.appendTransferLine(text("Server list successfully downloaded..."));
    const std::unique_ptr<DataFile> list = OpenDataFile(cache, FileOpenMode::ReadLines);
    controls.appendTransferLine(text("Reading IP addresses from main server list..."));
    if (!list) {
        engine_.interaction().message(text("There was an error populating servers."));
        return;
    }
    int count = 0;
    QByteArray line;
    bool tooLong = false;
    while (count < MaxServers && list->readLine(line, MaxEntryLineBytes, tooLong)) {
        if (tooLong || !IsListEntryLine(line))
            continue;
        const std::optional<QString> address = ExtractServerAddress(line);
        if (!address) {
            list->close();
            engine_.interaction().message(text("There was an error populating servers."));
            return;
        }
        // An address that could name a path or a strange host is never offered.
        if (!IsPeerAddress(*address))
            continue;
        controls.appendServer(*address);
        ++count;
    }
    list->close();
    controls.appendTransferLine(text("Finished populating IP addresses..."));
}

bool DirectoryClient::probeServer(const QString& address) {
    const std::optional<PeerAddress> peer = ParsePeerAddress(address);
    sckConnect_.close();
    ConnectDeadline& deadline = serverConnectDeadline();
    if (peer) {
        sckConnect_.setRemoteHost(peer->host);
        sckConnect_.setRemotePort(peer->port);
        sckConnect_.connectToRemote();
        deadline.disarm();
        // Only a made connection ends the wait early: a refusal still waits out the deadline.
        while (sckConnect_.state() != EventSocket::Connected && !deadline(sckConnect_) &&
               !engine_.interaction().ending())
            LetEventsRun();
        deadline.disarm();
    }
    const bool connected = sckConnect_.state() == EventSocket::Connected;
    sckConnect_.close();
    return connected;
}

void DirectoryClient::LoadRemoteFileList(TransferControls& controls) {
    controls.clearRemoteFiles();
    const QString address = controls.chosenServer();
    const QString cache =
        address.isEmpty() ? QString() : ServerCacheFile(engine_.folders(), address);
    if (!address.isEmpty()) {
        if (!probeServer(address)) {
            controls.appendTransferLine(QStringLiteral("Could not connect to ") + address +
                                        QStringLiteral(" bypassing..."));
            return;
        }
        controls.appendTransferLine(QStringLiteral("Downloading file list from ") + address +
                                    QStringLiteral("..."));
        const bool fetched =
            DownloadUrlToFile(QStringLiteral("http://") + address + QStringLiteral("/files.htm"),
                              cache, kFetchTimeoutMs, MaxListBytes);
        controls.appendTransferLine(address + (fetched ? QStringLiteral("...successful.")
                                                       : QStringLiteral("...unsuccessful.")));
    }
    controls.appendTransferLine(QStringLiteral("Populating files for ") + address +
                                QStringLiteral(" ..."));
    if (address.isEmpty())
        return;
    const std::unique_ptr<DataFile> list = OpenDataFile(cache, FileOpenMode::ReadLines);
    if (!list) {
        engine_.interaction().message(text("There was an error populating the files."));
        return;
    }
    QByteArray line;
    bool tooLong = false;
    while (list->readLine(line, MaxEntryLineBytes, tooLong)) {
        if (tooLong || !IsFilesEntryLine(line))
            continue;
        const std::optional<QString> name = ExtractFileName(line);
        if (!name) {
            list->close();
            engine_.interaction().message(text("There was an error populating the files."));
            return;
        }
        controls.appendRemoteFile(*name);
    }
    list->close();
}

QString DirectoryClient::addMeUrl() const {
    return withOwnPort(pageUrl("add.htm"));
}

QString DirectoryClient::deleteMeUrl() const {
    return withOwnPort(pageUrl("delete.htm"));
}

QString DirectoryClient::withOwnPort(const QString& url) const {
    // The directory lists the address the request comes from; a server on another port than
    // 80 says which, so that others can reach it.
    const quint16 listening = engine_.listener().localPort();
    const QString port = listening ? QString::number(listening)
                                   : engine_.settings().value(QStringLiteral("Port")).trimmed();
    if (port.isEmpty() || port == QStringLiteral("80"))
        return url;
    return url + QStringLiteral("?port=") + port;
}

void DirectoryClient::AddMeToServerList() {
    if (directoryAddress_.isEmpty())
        engine_.interaction().message(text(DirectoryTexts::NoDirectory));
    else
        engine_.interaction().openDocument(addMeUrl());
}

void DirectoryClient::DeleteMeFromServerList() {
    if (directoryAddress_.isEmpty())
        engine_.interaction().message(text(DirectoryTexts::NoDirectory));
    else
        engine_.interaction().openDocument(deleteMeUrl());
}

void DirectoryClient::RefreshServerDirectory() {
    engine_.served().reloadShareFolder();
    engine_.interaction().message(text("Server directory refreshed."),
                                  UserInteraction::Icon::Information);
}

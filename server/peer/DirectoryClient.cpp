#include "DirectoryClient.h"

#include "AppSettings.h"
#include "DataFile.h"
#include "DirectoryServer.h"
#include "EntryLines.h"
#include "EventSocket.h"
#include "LanDiscovery.h"
#include "OwnServer.h"
#include "PhoneAddress.h"
#include "ServedContent.h"
#include "ServerCache.h"
#include "ShareLocation.h"
#include "TextHelpers.h"
#include "TransferControls.h"
#include "UserInteraction.h"

DirectoryClient::DirectoryClient(DirectoryClientParts parts, EventSocket& sckConnect)
    : parts_(std::move(parts)), client_(parts_.folders, sckConnect, DefaultConnectSeconds) {
    const DirectoryServerChoice configured = ConfiguredDirectoryServer();
    directoryAddress_ = configured.address;
    refused_ = configured.refused;
}

LanDiscovery& DirectoryClient::lan() {
    return parts_.lan;
}

void DirectoryClient::ChooseDirectoryServer() {
    UserInteraction& ui = parts_.interaction;
    const QString answer = ui.inputBox(
        Latin1Text("Enter the address of the directory server (a host name or IP address, with an "
                   "optional :port).  Leave it empty to find servers on the local network only."),
        Latin1Text("Directory Server"), directoryAddress_);
    if (answer.isEmpty()) {
        // Cancel gives an empty answer too: the local network only is taken when confirmed.
        if (!ui.askYesNo(Latin1Text("Use no directory server and find servers on the local network "
                                    "only?")))
            return;
    } else if (!IsDirectoryServerAddress(answer)) {
        ui.message(Latin1Text(DirectoryTexts::NotValid));
        return;
    }
    StoreDirectoryServer(answer);
    setDirectoryServerAddress(answer);
}

QString DirectoryClient::pageUrl(const char* page) const {
    return QStringLiteral("http://") + directoryAddress_ + QLatin1Char('/') + Latin1Text(page);
}

void DirectoryClient::LoadServerList(TransferControls& controls) {
    if (!refused_.isEmpty())
        controls.appendTransferLine(Latin1Text(DirectoryTexts::Refused) + refused_);
    if (!directoryAddress_.isEmpty())
        loadDirectoryList(controls);
    for (const LanServer& server : parts_.lan.servers())
        AddLanServer(controls, server);
}

bool DirectoryClient::isOwnServer(const QString& address) const {
    return IsOwnServer(address, parts_.share.localIP(), parts_.listener.localPort(),
                       MachineAddresses());
}

void DirectoryClient::AddLanServer(TransferControls& controls, const LanServer& server) {
    // Listed once: by the directory, typed in or found before.
    if (!controls.serverEntries().contains(server.address))
        controls.appendLanServer(server.address, server.name);
}

void DirectoryClient::RemoveLanServer(TransferControls& controls, const LanServer& server) {
    controls.removeLanServer(server.address);
}

namespace {
// The Upload/Download window's lines for the fetch steps; none before a server's test.
QString transferLine(ServerListSteps::News news, const QString& address) {
    if (news == ServerListSteps::News::ListFailed)
        return Latin1Text("Server list retrieval unsuccessful...please try again later.");
    return ServerListSteps::commonText(news, address);
}
} // namespace

ServerListSteps DirectoryClient::steps(TransferControls& controls) {
    ServerListSteps steps(client_, [&controls](ServerListSteps::News news, const QString& address) {
        const QString line = transferLine(news, address);
        if (!line.isEmpty())
            controls.appendTransferLine(line);
        return true;
    });
    steps.setCloseTestConnection(true);
    return steps;
}

void DirectoryClient::loadDirectoryList(TransferControls& controls) {
    const QString cache = parts_.folders.written(QStringLiteral("ips.dat"));
    if (steps(controls).fetchList(directoryAddress_, cache) != ServerListSteps::Outcome::Done)
        return;
    const ServerListClient::ListPage list = ServerListClient::readList(cache);
    controls.appendTransferLine(Latin1Text("Reading IP addresses from main server list..."));
    if (!list.opened) {
        parts_.interaction.message(Latin1Text("There was an error populating servers."));
        return;
    }
    // A line cut short ends the list here: the addresses before it are offered.
    const QStringList addresses =
        list.cutAt < 0 ? list.addresses : list.addresses.mid(0, list.cutAt);
    // The directory lists this server too: it is no remote server to exchange files with.
    for (const QString& address : addresses)
        if (!isOwnServer(address))
            controls.appendServer(address);
    if (list.cutAt >= 0) {
        parts_.interaction.message(Latin1Text("There was an error populating servers."));
        return;
    }
    controls.appendTransferLine(Latin1Text("Finished populating IP addresses..."));
}

void DirectoryClient::LoadRemoteFileList(TransferControls& controls) {
    controls.clearRemoteFiles();
    const QString address = controls.chosenServer();
    const QString cache = address.isEmpty() ? QString() : ServerCacheFile(parts_.folders, address);
    if (!address.isEmpty() &&
        steps(controls).fetchFiles(address) == ServerListSteps::Outcome::Unreachable)
        return;
    controls.appendTransferLine(QStringLiteral("Populating files for ") + address +
                                QStringLiteral(" ..."));
    if (address.isEmpty())
        return;
    const std::unique_ptr<DataFile> list = OpenDataFile(cache, FileOpenMode::ReadLines);
    if (!list) {
        parts_.interaction.message(Latin1Text("There was an error populating the files."));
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
            parts_.interaction.message(Latin1Text("There was an error populating the files."));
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
    const quint16 listening = parts_.listener.localPort();
    const QString port = listening ? QString::number(listening)
                                   : parts_.settings.value(QStringLiteral("Port")).trimmed();
    if (port.isEmpty() || port == QStringLiteral("80"))
        return url;
    return url + QStringLiteral("?port=") + port;
}

void DirectoryClient::AddMeToServerList() {
    if (directoryAddress_.isEmpty())
        parts_.interaction.message(Latin1Text(DirectoryTexts::NoDirectory));
    else
        parts_.interaction.openDocument(addMeUrl());
}

void DirectoryClient::DeleteMeFromServerList() {
    if (directoryAddress_.isEmpty())
        parts_.interaction.message(Latin1Text(DirectoryTexts::NoDirectory));
    else
        parts_.interaction.openDocument(deleteMeUrl());
}

void DirectoryClient::RefreshServerDirectory() {
    parts_.reloadShareFolder();
    parts_.interaction.message(Latin1Text("Server directory refreshed."),
                               UserInteraction::Icon::Information);
}

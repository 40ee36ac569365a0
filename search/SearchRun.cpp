#include "SearchRun.h"

#include "DataFile.h"
#include "DirectoryServer.h"
#include "EntryLines.h"
#include "PeerAddress.h"
#include "SearchDisplay.h"
#include "SearchText.h"
#include "ServerCache.h"
#include "UrlDownload.h"
#include "UserInteraction.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}
} // namespace

SearchRun::SearchRun(ProgramFolders folders, UserInteraction& ui, SearchDisplay& display)
    : folders_(std::move(folders)), ui_(ui), display_(display), ServerAddresses(SlotCount) {
    const DirectoryServerChoice configured = ConfiguredDirectoryServer();
    searchServerAddress_ = configured.address;
    refused_ = configured.refused;
    wskConnect.setRemotePort(80);
    // From the start on, so that the servers nearby are known by the time a search begins.
    lan_.browse();
}

bool SearchRun::stopping() const {
    return stopped_ || ui_.ending();
}

void SearchRun::status(const QString& text) {
    display_.setStatus(text);
}

void SearchRun::pause(int seconds) {
    if (stopping())
        return;
    if (pause_) {
        pause_(seconds);
        return;
    }
    const QDeadlineTimer until(qint64(seconds) * 1000);
    while (!stopping() && !until.hasExpired())
        LetEventsRun();
}

QString SearchRun::writtenFile(const QString& name) const {
    return folders_.written(name);
}

bool SearchRun::fail() {
    // Files opened by the run are closed as their owners go out of scope; the status keeps its
    // last text and the fetched lists stay where they are.
    MatchCount = 0;
    return false;
}

void SearchRun::Search(const QString& searchText) {
    if (running_)
        return;
    running_ = true;
    display_.setSearchEnabled(false);
    display_.setMatches(text("0"));
    MatchCount = 0;
    if (searchText.isEmpty()) {
        ui_.message(text("You must enter a search string."));
        display_.setMatches(QString::number(MatchCount));
    } else {
        BeginSearch(searchText);
    }
    display_.setSearchEnabled(true);
    running_ = false;
}

bool SearchRun::BeginSearch(const QString& searchText) {
    ServerAddresses.fill(QString());
    fetched_.clear();
    MatchCount = 0;
    // Without a directory server the servers are those found on the local network.
    if (!searchServerAddress_.isEmpty() && !readDirectory())
        return fail();
    status(text("Initializing search..."));
    pause(2);
    addLanServers();
    fetchFileLists();
    if (stopping())
        return fail();

    const SearchText wanted(searchText);
    if (!writeResultPage(wanted))
        return fail();
    status(text("Done"));
    if (MatchCount > 0)
        ui_.openDocument(writtenFile(text("result.htm")));
    display_.setMatches(QString::number(MatchCount));
    removeFetchedLists();
    pause(1);
    status(text("Ready"));
    return true;
}

bool SearchRun::readDirectory() {
    status(text("Getting server list from main server..."));
    pause(2);
    if (stopping())
        return false;
    const QString listUrl = QStringLiteral("http://") + searchServerAddress_ + text("/list.htm");
    if (!DownloadUrlToFile(listUrl, writtenFile(text("list.dat")), FetchTimeoutMs, MaxListBytes)) {
        status(text("Server list retrieval unsuccessful...please check the IP and try again "
                    "later."));
        pause(2);
        // The servers on the local network are searched all the same.
        return !stopping() && !lan_.servers().isEmpty();
    }
    status(text("Server list successfully downloaded..."));
    pause(2);
    return readServerList();
}

void SearchRun::addLanServers() {
    // After the directory's servers, each address once, in the slots left.
    int slot = 1;
    while (slot <= MaxServers && !ServerAddresses[slot].isEmpty())
        ++slot;
    for (const LanServer& server : lan_.servers()) {
        if (slot > MaxServers)
            break;
        if (ServerAddresses.contains(server.address))
            continue;
        ServerAddresses[slot++] = server.address;
    }
}

bool SearchRun::readServerList() {
    const std::unique_ptr<DataFile> list =
        OpenDataFile(writtenFile(text("list.dat")), FileOpenMode::ReadLines);
    if (!list)
        return false;
    status(text("Reading IP addresses from main server list..."));
    pause(2);
    if (stopping())
        return false;
    int n = 1;
    QByteArray line;
    bool tooLong = false;
    while (n <= MaxServers && list->readLine(line, MaxEntryLineBytes, tooLong)) {
        if (tooLong || !IsListEntryLine(line))
            continue;
        const std::optional<QString> address = ExtractServerAddress(line);
        // A line without its tag end, or an address that could name a path or a strange host,
        // takes no slot: the other servers are still searched.
        if (!address || !IsPeerAddress(*address))
            continue;
        ServerAddresses[n++] = *address;
    }
    return true;
}

void SearchRun::fetchFileLists() {
    for (int slot = 1; slot < SlotCount && !stopping(); ++slot) {
        const QString address = ServerAddresses[slot];
        if (address.isEmpty())
            continue;
        const QString downloading = text("Downloading file list from ") + address + text("...");
        status(downloading);
        pause(1);
        if (stopping())
            return;
        if (!reachable(address)) {
            status(text("Could not connect to ") + address + text(" bypassing..."));
            pause(1);
            ServerAddresses[slot].clear();
            wskConnect.close();
            continue;
        }
        // The test connection stays open until the next test or run.
        status(downloading);
        pause(1);
        if (stopping())
            return;
        const QString url = QStringLiteral("http://") + address + text("/files.htm");
        if (DownloadUrlToFile(url, ServerCacheFile(folders_, address), FetchTimeoutMs,
                              MaxListBytes)) {
            fetched_.insert(address);
            status(address + text("...successful."));
            pause(1);
        } else {
            status(address + text("...unsuccessful."));
            pause(1);
            ServerAddresses[slot].clear();
        }
    }
}

bool SearchRun::reachable(const QString& address) {
    const std::optional<PeerAddress> peer = ParsePeerAddress(address);
    wskConnect.close();
    if (!peer)
        return false;
    wskConnect.setRemoteHost(peer->host);
    wskConnect.setRemotePort(peer->port);
    wskConnect.connectToRemote();
    connectDeadline_.disarm();
    // Only a made connection ends the wait early: a refusal still waits out the deadline.
    while (wskConnect.state() != EventSocket::Connected && !connectDeadline_(wskConnect) &&
           !stopping())
        LetEventsRun();
    connectDeadline_.disarm();
    return wskConnect.state() == EventSocket::Connected;
}

bool SearchRun::writeResultPage(const SearchText& wanted) {
    const QString resultPath = writtenFile(text("result.htm"));
    const QString blankPath = folders_.editableTemplate(text("result_blank.htm"));
    if (!QFile::exists(blankPath))
        return false;
    if (QFile::exists(resultPath) && !QFile::remove(resultPath))
        return false;
    if (!QFile::copy(blankPath, resultPath))
        return false;
    const std::unique_ptr<DataFile> result = OpenDataFile(resultPath, FileOpenMode::AppendLines);
    if (!result)
        return false;
    status(text("Performing search for ") + wanted.typed() + text("..."));
    pause(1);
    if (stopping())
        return false;

    for (int slot = 1; slot < SlotCount; ++slot) {
        const QString& address = ServerAddresses[slot];
        if (address.isEmpty())
            continue;
        const std::unique_ptr<DataFile> files =
            OpenDataFile(ServerCacheFile(folders_, address), FileOpenMode::ReadLines);
        if (!files)
            return false;
        QByteArray line;
        bool tooLong = false;
        while (files->readLine(line, MaxEntryLineBytes, tooLong)) {
            if (tooLong || !IsFilesEntryLine(line) || !wanted.matches(line))
                continue;
            const std::optional<QByteArray> hit = ResultLine(address, line);
            if (!hit)
                continue;
            if (!result->writeLine(*hit))
                return false;
            ++MatchCount;
        }
    }
    for (const char* closing : {"</div>", "</body>", "</html>"})
        if (!result->writeLine(QByteArray(closing)))
            return false;
    return result->flush();
}

void SearchRun::removeFetchedLists() {
    QFile::remove(writtenFile(text("list.dat")));
    for (const QString& address : std::as_const(fetched_))
        QFile::remove(ServerCacheFile(folders_, address));
}

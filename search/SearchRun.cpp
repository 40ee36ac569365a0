#include "SearchRun.h"

#include "DataFile.h"
#include "DirectoryServer.h"
#include "EntryLines.h"
#include "SearchDisplay.h"
#include "SearchText.h"
#include "ServerCache.h"
#include "TextHelpers.h"
#include "UserInteraction.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

SearchRun::SearchRun(ProgramFolders folders, UserInteraction& ui, SearchDisplay& display)
    : folders_(std::move(folders)), ui_(ui), display_(display), serverAddresses_(SlotCount) {
    const DirectoryServerChoice configured = ConfiguredDirectoryServer();
    searchServerAddress_ = configured.address;
    refused_ = configured.refused;
    // From the start on, so that the servers nearby are known by the time a search begins.
    lan_.browse();
}

bool SearchRun::stopping() const {
    return stopped_ || ui_.ending();
}

void SearchRun::stop() {
    stopped_ = true;
    client_.cancel();
    if (pausing_)
        pausing_->quit();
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
    QEventLoop loop;
    // A user reads the status meanwhile: the pause lasts its time, never less.
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    pausing_ = &loop;
    loop.exec();
    pausing_ = nullptr;
}

QString SearchRun::writtenFile(const QString& name) const {
    return folders_.written(name);
}

bool SearchRun::fail() {
    // Files opened by the run are closed as their owners go out of scope; the status keeps its
    // last text and the fetched lists stay where they are.
    matchCount_ = 0;
    return false;
}

void SearchRun::Search(const QString& searchText) {
    if (running_)
        return;
    running_ = true;
    display_.setSearchEnabled(false);
    display_.setMatches(Latin1Text("0"));
    matchCount_ = 0;
    if (searchText.isEmpty()) {
        ui_.message(Latin1Text("You must enter a search string."));
        display_.setMatches(QString::number(matchCount_));
    } else {
        BeginSearch(searchText);
    }
    display_.setSearchEnabled(true);
    running_ = false;
}

bool SearchRun::BeginSearch(const QString& searchText) {
    serverAddresses_.fill(QString());
    fetched_.clear();
    matchCount_ = 0;
    // Without a directory server the servers are those found on the local network.
    if (!searchServerAddress_.isEmpty() && !readDirectory())
        return fail();
    status(Latin1Text("Initializing search..."));
    pause(2);
    addLanServers();
    fetchFileLists();
    if (stopping())
        return fail();

    const SearchText wanted(searchText);
    if (!writeResultPage(wanted))
        return fail();
    status(Latin1Text("Done"));
    if (matchCount_ > 0)
        ui_.openDocument(writtenFile(Latin1Text("result.htm")));
    display_.setMatches(QString::number(matchCount_));
    removeFetchedLists();
    pause(1);
    status(Latin1Text("Ready"));
    return true;
}

namespace {
// The status texts of the fetch steps; each stays up for its pause.
QString statusText(ServerListSteps::News news, const QString& address) {
    using News = ServerListSteps::News;
    switch (news) {
    case News::ListFailed:
        return Latin1Text(
            "Server list retrieval unsuccessful...please check the IP and try again later.");
    case News::ServerTesting:
        return ServerListSteps::commonText(News::FilesFetching, address);
    default:
        return ServerListSteps::commonText(news, address);
    }
}
} // namespace

ServerListSteps SearchRun::steps() {
    return ServerListSteps(client_, [this](ServerListSteps::News news, const QString& address) {
        using News = ServerListSteps::News;
        status(statusText(news, address));
        // The list's steps are read longer than each server's.
        const bool list =
            news == News::ListFetching || news == News::ListFetched || news == News::ListFailed;
        pause(list ? 2 : 1);
        return !stopping();
    });
}

bool SearchRun::readDirectory() {
    switch (steps().fetchList(searchServerAddress_, writtenFile(Latin1Text("list.dat")))) {
    case ServerListSteps::Outcome::Done:
        return readServerList();
    case ServerListSteps::Outcome::Failed:
        // The servers on the local network are searched all the same.
        return !stopping() && !lan_.servers().isEmpty();
    default:
        return false;
    }
}

void SearchRun::addLanServers() {
    // After the directory's servers, each address once, in the slots left.
    QStringList listed;
    for (int slot = 1; slot < SlotCount && !serverAddresses_[slot].isEmpty(); ++slot)
        listed << serverAddresses_[slot];
    const QStringList servers = WithLanServers(listed, lan_.servers());
    for (qsizetype n = listed.size(); n < servers.size(); ++n)
        serverAddresses_[n + 1] = servers[n];
}

bool SearchRun::readServerList() {
    if (!QFileInfo(writtenFile(Latin1Text("list.dat"))).isReadable())
        return false;
    status(Latin1Text("Reading IP addresses from main server list..."));
    pause(2);
    if (stopping())
        return false;
    // A line without its tag end takes no slot: the other servers are still searched.
    const ServerListClient::ListPage list =
        ServerListClient::readList(writtenFile(Latin1Text("list.dat")));
    if (!list.opened)
        return false;
    for (qsizetype n = 0; n < list.addresses.size(); ++n)
        serverAddresses_[n + 1] = list.addresses[n];
    return true;
}

void SearchRun::fetchFileLists() {
    ServerListSteps fetching = steps();
    for (int slot = 1; slot < SlotCount && !stopping(); ++slot) {
        const QString address = serverAddresses_[slot];
        if (address.isEmpty())
            continue;
        // A made test connection stays open until the next test or run.
        switch (fetching.fetchFiles(address)) {
        case ServerListSteps::Outcome::Done:
            fetched_.insert(address);
            break;
        case ServerListSteps::Outcome::Stopped:
            return;
        default:
            serverAddresses_[slot].clear();
        }
    }
}

bool SearchRun::writeResultPage(const SearchText& wanted) {
    const QString resultPath = writtenFile(Latin1Text("result.htm"));
    const QString blankPath = folders_.editableTemplate(Latin1Text("result_blank.htm"));
    QByteArray blankBytes;
    {
        QFile blank(blankPath);
        if (!blank.open(QIODevice::ReadOnly))
            return false;
        blankBytes = blank.readAll();
    }
    // Written whole or not at all: the page takes its name once complete, so a full disk
    // leaves the last result as it was rather than a cut one.
    QSaveFile result(resultPath);
    const auto writeLine = [&result](const QByteArray& line) {
        return result.write(line + "\r\n") == line.size() + 2;
    };
    if (!result.open(QIODevice::WriteOnly) || result.write(blankBytes) != blankBytes.size())
        return false;
    status(Latin1Text("Performing search for ") + wanted.typed() + Latin1Text("..."));
    pause(1);
    if (stopping())
        return false;

    for (int slot = 1; slot < SlotCount; ++slot) {
        const QString& address = serverAddresses_[slot];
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
            if (!writeLine(*hit))
                return false;
            ++matchCount_;
        }
    }
    for (const char* closing : {"</div>", "</body>", "</html>"})
        if (!writeLine(QByteArray(closing)))
            return false;
    // Flushed first: commit() would name the page even when its buffer could not be written.
    return result.flush() && result.commit();
}

void SearchRun::removeFetchedLists() {
    QFile::remove(writtenFile(Latin1Text("list.dat")));
    for (const QString& address : std::as_const(fetched_))
        QFile::remove(ServerCacheFile(folders_, address));
}

#include "ServerListClient.h"

#include "DataFile.h"
#include "EntryLines.h"
#include "EventSocket.h"
#include "PeerAddress.h"
#include "ServerCache.h"

ServerListClient::ServerListClient(ProgramFolders folders, EventSocket& socket, int connectSeconds,
                                   QObject* parent)
    : QObject(parent), folders_(std::move(folders)), socket_(socket),
      connectSeconds_(connectSeconds) {
    connect(&fetch_, &UrlFetch::finished, this, [this](bool stored) {
        const Step step = std::exchange(step_, Step::None);
        if (step == Step::List)
            emit listFetched(stored);
        else if (step == Step::Files)
            emit filesFetched(stored);
    });
    testDeadline_.setSingleShot(true);
    // A user sees this wait: it lasts its time, never less.
    testDeadline_.setTimerType(Qt::PreciseTimer);
    connect(&testDeadline_, &QTimer::timeout, this, [this] {
        socket_.close();
        endTestStep(false);
    });
    connect(&socket_, &EventSocket::connected, this, [this] {
        if (step_ == Step::Test)
            endTestStep(true);
    });
}

void ServerListClient::begin(Step step) {
    // The step in progress is dropped without its signal.
    const Step dropped = std::exchange(step_, Step::None);
    if (dropped == Step::List || dropped == Step::Files)
        fetch_.abort();
    testDeadline_.stop();
    step_ = step;
}

void ServerListClient::fetchList(const QString& directoryAddress, const QString& file) {
    begin(Step::List);
    fetch_.start(QStringLiteral("http://") + directoryAddress + QStringLiteral("/list.htm"), file,
                 fetchTimeoutMs_, MaxListBytes);
}

ServerListClient::ListPage ServerListClient::readList(const QString& file) {
    ListPage page;
    const std::unique_ptr<DataFile> list = OpenDataFile(file, FileOpenMode::ReadLines);
    if (!list)
        return page;
    page.opened = true;
    QByteArray line;
    bool tooLong = false;
    while (page.addresses.size() < MaxServers && list->readLine(line, MaxEntryLineBytes, tooLong)) {
        if (tooLong || !IsListEntryLine(line))
            continue;
        const std::optional<QString> address = ExtractServerAddress(line);
        if (!address) {
            if (page.cutAt < 0)
                page.cutAt = int(page.addresses.size());
            continue;
        }
        if (IsPeerAddress(*address))
            page.addresses << *address;
    }
    return page;
}

void ServerListClient::testServer(const QString& address) {
    begin(Step::Test);
    socket_.close();
    const std::optional<PeerAddress> peer = ParsePeerAddress(address);
    if (!peer) {
        testDeadline_.start(0); // refused at once, said from the event loop as every outcome
        return;
    }
    socket_.setRemoteHost(peer->host);
    socket_.setRemotePort(peer->port);
    testDeadline_.start(connectSeconds_ * 1000);
    socket_.connectToRemote();
}

void ServerListClient::endTestStep(bool reachable) {
    step_ = Step::None;
    testDeadline_.stop();
    emit serverTested(reachable);
}

void ServerListClient::endTest() {
    if (step_ == Step::Test)
        begin(Step::None);
    socket_.close();
}

void ServerListClient::fetchFiles(const QString& address) {
    begin(Step::Files);
    fetch_.start(QStringLiteral("http://") + address + QStringLiteral("/files.htm"),
                 ServerCacheFile(folders_, address), fetchTimeoutMs_, MaxListBytes);
}

void ServerListClient::cancel() {
    switch (step_) {
    case Step::None:
        return;
    case Step::List:
    case Step::Files:
        fetch_.abort(); // finished(false) gives the step's signal
        return;
    case Step::Test:
        socket_.close();
        endTestStep(false);
        return;
    }
}

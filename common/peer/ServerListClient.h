#pragma once

#include "AwaitOutcome.h"
#include "ProgramFolders.h"
#include "UrlFetch.h"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class EventSocket;

// What both programs do with the server directory and the servers it lists: fetch the
// directory's list.htm, read at most MaxServers addresses from it (servers found on the local
// network join after them), test a server with a connection and fetch its files.htm into its
// cache file (ServerCacheFile). Each step returns at once and ends with its signal, always from
// the event loop; one step at a time (starting one drops the one in progress without a word).
//
//   ServerListClient client(folders, socket, 5);
//   connect(&client, &ServerListClient::serverTested, this, [](bool reachable) { ... });
//   client.testServer(QStringLiteral("10.0.0.5:8080"));
class ServerListClient : public QObject {
    Q_OBJECT
public:
    // At most this many servers are taken from one server list.
    static constexpr int MaxServers = 199;
    // A fetched list page (list.htm, files.htm) larger than this is a failed fetch.
    static constexpr qint64 MaxListBytes = 32 * 1024 * 1024;
    // One fetch gives up after this long.
    static constexpr int FetchTimeoutMs = 30000;

    // What readList() found in a fetched list.htm.
    struct ListPage {
        bool opened = false;   // the file could be read
        QStringList addresses; // the safe addresses of its entry lines, in order, repeats kept
        int cutAt = -1;        // addresses before the first entry line cut short; -1: none was
    };

    // Tests servers over `socket`, waiting connectSeconds for a connection.
    ServerListClient(ProgramFolders folders, EventSocket& socket, int connectSeconds,
                     QObject* parent = nullptr);

    // Fetches http://DIRECTORY/list.htm into the file: listFetched().
    void fetchList(const QString& directoryAddress, const QString& file);
    // The servers of a fetched list: entry lines only, an address that could name a path or a
    // strange host left out, at most MaxServers.
    static ListPage readList(const QString& file);
    // Tries a connection to the server: serverTested(). Only a made connection ends the test
    // early; a refusal still waits out the time, and an address that is no plain host or IP
    // (with an optional port) is never asked. A made connection stays open until endTest() or
    // the next test.
    void testServer(const QString& address);
    void endTest();
    // Fetches http://ADDRESS/files.htm into ServerCacheFile(folders, address): filesFetched().
    void fetchFiles(const QString& address);

    // Ends the step in progress as failed, its signal given at once.
    void cancel();

    // For a modal user flow only (a button's operation that its window waits out): runs the
    // step and waits for its outcome with the event loop running. False also when the loop
    // ended first (the program is ending); the step is then cancelled.
    //
    //   if (client.awaitStep(&ServerListClient::serverTested, [&] { client.testServer(a); }))
    template <typename Start>
    bool awaitStep(void (ServerListClient::*outcome)(bool), Start start,
                   QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
        const std::optional<bool> done = AwaitOutcome(this, outcome, start, flags);
        if (!done)
            cancel();
        return done.value_or(false);
    }
    // A shorter fetch time for tests.
    void setFetchTimeout(int milliseconds) { fetchTimeoutMs_ = milliseconds; }
    // From the next test on.
    void setConnectSeconds(int seconds) { connectSeconds_ = seconds; }

signals:
    void listFetched(bool stored);
    void serverTested(bool reachable);
    void filesFetched(bool stored);

private:
    enum class Step { None, List, Test, Files };
    void begin(Step step);
    void endTestStep(bool reachable);

    ProgramFolders folders_;
    EventSocket& socket_;
    int connectSeconds_;
    int fetchTimeoutMs_ = FetchTimeoutMs;
    Step step_ = Step::None;
    UrlFetch fetch_;
    QTimer testDeadline_;
};

#pragma once

#include "ServerListClient.h"

#include <QString>

#include <functional>

// The fetch steps both programs run through a ServerListClient, each awaited with the event
// loop running: the directory's list, and for one server a connection test and then its file
// list. Every step is announced before or after it runs; the program says its own text and
// takes its own pause there, and ends the run by answering false.
//
//   ServerListSteps steps(client, [&](ServerListSteps::News news, const QString& address) {
//       say(textOf(news, address));
//       return !stopping();
//   });
//   if (steps.fetchFiles(address) == ServerListSteps::Outcome::Done) read(address);
class ServerListSteps {
public:
    enum class News {
        ListFetching,      // before the list is fetched
        ListFetched,       // it is stored
        ListFailed,        // it is not
        ServerTesting,     // before a server is tested
        ServerUnreachable, // it took no connection in time
        FilesFetching,     // it did: before its file list is fetched
        FilesFetched,      // stored in its cache file
        FilesFailed,       // not stored
    };
    enum class Outcome { Done, Failed, Unreachable, Stopped };
    // Says the news (the address is that of the server, empty for the list); false ends the
    // run there.
    using Announce = std::function<bool(News news, const QString& address)>;

    ServerListSteps(ServerListClient& client, Announce announce);

    // The words both programs show for a step, the same in each; empty for the list's failure
    // and a server's test, which each program says in its own way.
    static QString commonText(News news, const QString& address);

    // A made test connection is closed before the file list is fetched (it carries no data);
    // otherwise it stays open until the next test.
    void setCloseTestConnection(bool close) { closeTestConnection_ = close; }

    // list.htm of the directory into the file: Done, Failed or Stopped (before the fetch).
    Outcome fetchList(const QString& directoryAddress, const QString& file);
    // Tests the server, then fetches its files.htm: Done, Unreachable, Failed, or Stopped
    // (before the test or the fetch).
    Outcome fetchFiles(const QString& address);

private:
    ServerListClient& client_;
    Announce announce_;
    bool closeTestConnection_ = false;
};

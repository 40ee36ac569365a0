#pragma once

#include "EventSocket.h"
#include "LanDiscovery.h"
#include "ProgramFolders.h"
#include "ServerListClient.h"
#include "ServerListSteps.h"

#include <QEventLoop>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class SearchDisplay;
class SearchText;
class UserInteraction;

// One search across every listed server: fetch the directory's list.htm into list.dat, add the
// servers found on the local network (from the tool's start on), test each server with a
// connection and fetch its files.htm into its cache file (ServerCacheFile: address + ".dat" in a
// folder of their own), then
// write every entry line that holds the search text into result.htm (from result_blank.htm)
// and hand that page to the browser when something matched. Every step is announced on the
// display and followed by a short pause so that the user can read it.
//
// A run is the Search button's whole operation: it waits for each step with the event loop
// running (the button stays disabled meanwhile). stop() (the window is closing) ends the step in
// progress and the run with it, with every file it opened closed, as a failed run ends.
class SearchRun {
public:
    // Slots 0 to 200 of serverAddresses_; a run fills slots from 1.
    static constexpr int SlotCount = 201;
    // A server that does not take a connection within this long is left out.
    static constexpr int ConnectSeconds = 10;

    // The pause after a status text, in seconds.
    using Pause = std::function<void(int seconds)>;

    SearchRun(ProgramFolders folders, UserInteraction& ui, SearchDisplay& display);

    // The directory asked: at first the server program's setting DirectoryServer (the built-in
    // address when it is missing); empty: none, the local network only (also when the setting
    // is not valid).
    QString searchServerAddress() const { return searchServerAddress_; }
    void setSearchServerAddress(const QString& address) { searchServerAddress_ = address; }
    // The setting's text when it was not valid and so not used.
    QString refusedSetting() const { return refused_; }
    LanDiscovery& lan() { return lan_; }
    // Replaces the pauses (tests record them, the benchmark skips them).
    void setPause(Pause pause) { pause_ = std::move(pause); }

    // The "Search" button: checks the text and runs BeginSearch with the button disabled.
    void Search(const QString& text);
    // The whole run. False when it ended early (matchCount_ is then 0, the lists stay in place).
    bool BeginSearch(const QString& text);

    int matchCount() const { return matchCount_; }
    const QStringList& serverAddresses() const { return serverAddresses_; }
    bool running() const { return running_; }
    // The program is ending: the run in progress stops now.
    void stop();

private:
    bool stopping() const;
    void status(const QString& text);
    void pause(int seconds);
    QString writtenFile(const QString& name) const;
    bool fail();

    // The fetch steps, each said on the display and followed by its pause.
    ServerListSteps steps();
    bool readServerList();
    bool readDirectory();
    void addLanServers();
    void fetchFileLists();
    bool writeResultPage(const SearchText& text);
    void removeFetchedLists();

    ProgramFolders folders_;
    UserInteraction& ui_;
    SearchDisplay& display_;
    QString searchServerAddress_;
    QString refused_;
    Pause pause_;

    QStringList serverAddresses_;
    int matchCount_ = 0;
    EventSocket socket_;
    ServerListClient client_{folders_, socket_, ConnectSeconds};
    QEventLoop* pausing_ = nullptr;
    QSet<QString> fetched_; // address files this run stored
    bool running_ = false;
    bool stopped_ = false;
    LanDiscovery lan_;
};

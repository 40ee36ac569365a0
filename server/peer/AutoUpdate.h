#pragma once

#include "ProgramFolders.h"

#include <QByteArray>
#include <QString>

class DataFile;
class UserInteraction;

// The texts of the update check and of its menu item.
namespace UpdateTexts {
inline constexpr char Offer[] = "There is a new version of the application available for "
                                "download.  Would you like to update?";
inline constexpr char CouldNotUpdate[] = "Could not update.  Try again later.";
inline constexpr char NoConnection[] = "Auto update could not make a connection to the server.  "
                                       "Please check your internet connection and try again.";
inline constexpr char Enabled[] = "You have enable the auto update feature.  When the "
                                  "application launches it will check for availability of "
                                  "newer version.";
inline constexpr char Disabled[] = "You have disabled the auto update feature.";
} // namespace UpdateTexts

// How the directory's page names the latest build, and when that build counts as newer.
namespace UpdateRules {
// In the first line of the page that holds "- Build " (in any case), the 7 characters after it
// (fewer where the line ends), with every "<" and then every "/" taken out. Empty when no line
// holds the marker.
QByteArray announcedBuild(DataFile& page);
// Texts compared character by character by code, a leading part being the smaller: so 1.1.0 is
// newer than 1.0.99, but 1.0.100 is not. An empty build never is.
bool isNewer(const QByteArray& build, const QString& own);
} // namespace UpdateRules

// The update check of the start-up: asks the server directory for its page (update.htm in the
// program folder), offers a newer build, fetches the installer and its signature, and starts the
// installer only when the signature verifies against update-key.pub in the program folder. Every
// failure is told through the interaction and start-up goes on; only a started installer ends
// the program.
class AutoUpdate {
public:
    enum class Outcome {
        Continue,         // go on starting
        InstallerStarted, // end the program at once so the installer can replace it
    };

    static constexpr int PageTimeoutMs = 10000;
    // A larger page is a failed fetch, as a larger server list is.
    static constexpr qint64 MaxPageBytes = 32 * 1024 * 1024;
    static constexpr int InstallerTimeoutMs = 10 * 60 * 1000;

    AutoUpdate(ProgramFolders folders, UserInteraction& interaction);

    // The directory asked: the setting DirectoryServer (the built-in one when it is missing;
    // none when it is empty or not valid), unless changed (tests).
    QString directoryServerAddress() const { return directoryAddress_; }
    void setDirectoryServerAddress(const QString& address) { directoryAddress_ = address; }

    // The own build: the version the program was built as, such as 1.0.99.
    static QString ownVersion();

    Outcome run();

private:
    Outcome fetchAndStart();
    QString url(const char* name) const;
    QString fetchedFile(const char* name) const;

    ProgramFolders folders_;
    UserInteraction& interaction_;
    QString directoryAddress_;
};

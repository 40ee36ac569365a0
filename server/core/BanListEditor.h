#pragma once

#include <QString>
#include <QStringList>

class ConnectionPool;
class ProgramFolders;
class UserInteraction;

// What the Ban IP Addresses window does, without the window: the entries of banlist.dat
// being edited, "Add", deleting an entry and "Ok". Nothing reaches the file or the running
// ban list before "Ok".
class BanListEditor {
public:
    // Loads banlist.dat of the program folder, creating it empty when missing; throws when it
    // can be neither read nor created. "Ok" gives the entries to `pool` when there is one.
    BanListEditor(const ProgramFolders& folders, UserInteraction& interaction,
                  ConnectionPool* pool);

    const QStringList& entries() const { return entries_; }

    // Asks for an address until one is given or the user gives up; any non-empty text is
    // taken as it is. True when an entry was added.
    bool add();
    // Asks whether to delete the entry and removes it on Yes. True when it was removed.
    bool remove(int row);
    // Replaces banlist.dat and the running ban list with the entries. When the file cannot be
    // written the user is told, and neither the file nor the running list changes: false.
    bool ok();

    static QString saveFailedText() {
        return QStringLiteral("The ban list could not be saved. Nothing was changed.");
    }

private:
    QString path() const;

    const ProgramFolders& folders_;
    UserInteraction& interaction_;
    ConnectionPool* pool_;
    QStringList entries_;
};

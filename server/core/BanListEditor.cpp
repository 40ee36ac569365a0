#include "BanListEditor.h"

#include "BanList.h"
#include "ConnectionPool.h"
#include "ProgramFolders.h"
#include "UserInteraction.h"

BanListEditor::BanListEditor(const ProgramFolders& folders, UserInteraction& interaction,
                             ConnectionPool* pool)
    : folders_(folders), interaction_(interaction), pool_(pool), entries_(BanList::load(path())) {}

QString BanListEditor::path() const {
    return folders_.written(QStringLiteral("banlist.dat"));
}

bool BanListEditor::add() {
    UserInteraction& ui = interaction_;
    for (;;) {
        const QString address =
            ui.inputBox(QStringLiteral("Enter the new IP to ban."), QStringLiteral("Ban IP"));
        if (!address.isEmpty()) {
            entries_.append(address);
            return true;
        }
        // A program that is ending answers nothing: stop asking.
        if (ui.ending() || ui.askYesNo(QStringLiteral("You did not enter a valid IP. Cancel?")))
            return false;
    }
}

bool BanListEditor::remove(int row) {
    if (row < 0 || row >= entries_.size())
        return false;
    const QString entry = entries_.at(row);
    if (!interaction_.askYesNo(QStringLiteral("Would you like to delete ") + entry +
                               QStringLiteral(" ?")))
        return false;
    entries_.removeAt(row);
    return true;
}

bool BanListEditor::ok() {
    // The file first, then the running list in one step: no connection request is ever checked
    // against a half-filled list, and a list that could not be saved is not applied.
    if (!BanList::save(path(), entries_)) {
        interaction_.message(saveFailedText(), UserInteraction::Icon::Critical);
        return false;
    }
    if (ConnectionPool* pool = pool_)
        pool->setBanList(entries_);
    return true;
}

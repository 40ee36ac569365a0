#pragma once

// Changing the share folder, adding a file to it and deleting one from it, without the widgets
// that ask for them. Every box goes through the user interaction `ui`; each change ends in
// a rebuild of the page store and the catalogue.
//
//   ChangeShareFolder(ui, share, settings, site, confirmedFolder);  // "Select the Share folder"
//   if (AddFileToShare(ui, share, site, folder, name)) close();     // "Add file to File List"
//   if (auto tip = DeleteSharedFile(ui, share, site, itemText)) list->setToolTip(*tip);

#include <QString>

#include <optional>

class AppSettings;
class ShareLocation;
class SiteContent;
class UserInteraction;

namespace ShareTexts {
inline constexpr char FolderChanged[] = "Share folder successfully changed.";
inline constexpr char FolderNotFound[] =
    "The directory entered could not be found.  Please try again.";
inline constexpr char SelectFile[] = "Please select a file.";
inline constexpr char FileAdded[] = "File added to share folder.";
inline constexpr char AddFailed[] = "Error in add file to file list.";
inline constexpr char SelectItem[] = "Please select an item to delete from the list.";
inline constexpr char FileDeleted[] = "File deleted from share folder.";
inline constexpr char DeleteFailed[] = "There was an error deleting the file.";
inline constexpr char DeletedNotReloaded[] =
    "The file was deleted, but the list of shared files could not be rebuilt.";
// The shared-file list's tooltip as designed, and its two forms naming a file.
inline constexpr char ListTip[] = "Current Shared Files";
inline constexpr char ClickedTip[] = "Current Shared Files: ";
inline constexpr char AfterDeleteTip[] = "Current shared files: ";
} // namespace ShareTexts

// A folder that exists becomes the share folder and is stored under "dir"; one that does not
// (or no folder at all) is reported and changes nothing. True when the folder was taken. The
// first run's folder question and the menu's change both take their folder this way.
bool SwitchShareFolder(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                       const QString& folder);

// A confirmed folder is switched to (SwitchShareFolder), then files.htm reset (files_blank.htm
// is put back from the program's copy when the folder has none), the content rebuilt, and the
// change announced. Other failures reach the caller.
void ChangeShareFolder(UserInteraction& ui, ShareLocation& share, AppSettings& settings,
                       SiteContent& site, const QString& folder);

// "Ok" of "Add file to File List": asks, then copies folder/fileName into the share folder,
// replacing a file of that name (any case) without asking, and rebuilds. Only a regular file is
// copied. True when the dialog closes (the file was added).
bool AddFileToShare(UserInteraction& ui, const ShareLocation& share, SiteContent& site,
                    const QString& folder, const QString& fileName);

// "Delete": asks, then deletes the catalogued file named by the list item (its name on disk,
// whatever the case shown) and rebuilds; a rebuild that fails after the deletion is reported as
// such. The list's new tooltip when the file was deleted: it
// names the first file still offered, or is the designed one when none is left.
std::optional<QString> DeleteSharedFile(UserInteraction& ui, const ShareLocation& share,
                                        SiteContent& site, const QString& itemText);

// The list's tooltip after a click; none when no item is selected.
std::optional<QString> ClickedFileTip(const QString& selectedText);

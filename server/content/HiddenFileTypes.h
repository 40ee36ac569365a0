#pragma once

// The algorithm of the "Hide/Unhide File Types" window, without its widgets: which boxes the
// window shows and which are checked, and what "Ok" stores.
//
//   HiddenTypesChoice choice = HiddenTypesChoice::load(share, site);  // on opening
//   show(choice.captions, choice.checked);
//   choice.checked = boxesTheUserChecked;
//   choice.apply(site, folders);                                       // "Ok"; throws on failure

#include "FileTypes.h"

#include <QList>
#include <QStringList>

class ProgramFolders;
class ShareLocation;
class SiteContent;

struct HiddenTypesChoice {
    FileTypes folderTypes; // the types present in the share folder, row 1 on, flags '0'
    QStringList captions;  // box i shows row i + 1; box 0 always exists (empty when no type)
    QList<bool> checked;   // one per box

    // The share folder's types in order of first appearance; a box is checked when its type is
    // hidden in the content's table.
    static HiddenTypesChoice load(const ShareLocation& share, SiteContent& site);

    // The checked boxes' types become hidden, the table becomes exactly the folder's types
    // (types no longer present are forgotten), filetypes.dat of `folders` is replaced and the
    // content is
    // rebuilt. Throws std::runtime_error when the file cannot be written or the rebuild fails;
    // what was done before the failure stays.
    void apply(SiteContent& site, const ProgramFolders& folders);
};

#include "HiddenFileTypes.h"

#include "FolderListing.h"
#include "ProgramFolders.h"
#include "ShareLocation.h"
#include "SiteContent.h"

HiddenTypesChoice HiddenTypesChoice::load(const ShareLocation& share, SiteContent& site) {
    HiddenTypesChoice choice;
    choice.folderTypes.clear();
    GetFileTypes(share.shareFolder(), choice.folderTypes);
    choice.captions << choice.folderTypes.row(1).extension;
    for (int number = 2; number <= FileTypes::RowCount; ++number)
        if (!choice.folderTypes.row(number).extension.isEmpty())
            choice.captions << choice.folderTypes.row(number).extension;

    const FileTypes& known = site.fileTypes();
    choice.checked.fill(false, choice.captions.size());
    for (int number = 1; number <= FileTypes::RowCount; ++number) {
        const FileTypes::Row& row = known.row(number);
        if (row.extension.isEmpty() || row.flag != FileTypes::Hidden)
            continue;
        for (qsizetype box = 0; box < choice.captions.size(); ++box)
            if (choice.captions[box].compare(row.extension, Qt::CaseInsensitive) == 0)
                choice.checked[box] = true;
    }
    return choice;
}

void HiddenTypesChoice::apply(SiteContent& site, const ProgramFolders& folders) {
    for (qsizetype box = 0; box < checked.size() && box < FileTypes::RowCount; ++box)
        folderTypes.row(int(box) + 1).flag = checked[box] ? FileTypes::Hidden : FileTypes::Shown;
    FileTypes& known = site.fileTypes();
    for (int number = 1; number <= FileTypes::RowCount; ++number) {
        FileTypes::Row row = folderTypes.row(number);
        if (row.extension.isEmpty())
            row.flag = FileTypes::Shown;
        known.row(number) = row;
    }
    known.save(folders.written(QStringLiteral("filetypes.dat")));
    site.reloadShareFolder();
}

#pragma once

// The templates in the share folder that the generated pages are built from. One that is
// missing (deleted from the shared-file list, or a folder chosen that never had them) is put back
// from the program's own copy before the pages are built, so the site keeps working.
//
//   if (RestoreTemplate(share, "files_blank.htm", folders.editableTemplate(...))) tell the user;

#include <QString>

// Copies programCopy to shareFolder/name when the share folder has no file of that name. True
// when it was put back; throws std::runtime_error naming the file and the system's reason when
// it is missing and cannot be put back.
bool RestoreTemplate(const QString& shareFolder, const QString& name, const QString& programCopy);

// The pane line that says a template was put back.
QString RestoredTemplateLine(const QString& name);

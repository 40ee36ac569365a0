#pragma once

// "Hide/Unhide File Types": one check box per type of the share folder, checked when hidden.
// "Ok" stores the choice and rebuilds the content; "Cancel" and the close box change nothing.
// The work is HiddenTypesChoice's; this window only shows it and collects the boxes.

#include "HiddenFileTypes.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class ProgramFolders;
class QPushButton;
class ShareLocation;
class SiteContent;
class UserInteraction;

class frmHideFileTypes : public QWidget {
    Q_OBJECT
public:
    frmHideFileTypes(UserInteraction& ui, const ShareLocation& share, SiteContent& site,
                     const ProgramFolders& folders, QWidget* parent = nullptr);

private:
    void okClicked();

    UserInteraction& ui_;
    SiteContent& site_;
    const ProgramFolders& folders_;
    HiddenTypesChoice choice_;
    QList<QCheckBox*> boxes_;
};

#pragma once

// "Hide/Unhide File Types": one check box per type of the share folder, checked when hidden.
// "Ok" stores the choice and rebuilds the content; "Cancel" and the close box change nothing.
// The work is HiddenTypesChoice's; this window only shows it and collects the boxes.

#include "HiddenFileTypes.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;
class ServerEngine;

class frmHideFileTypes : public QWidget {
    Q_OBJECT
public:
    explicit frmHideFileTypes(ServerEngine& engine, QWidget* parent = nullptr);

private:
    void okClicked();

    ServerEngine& engine_;
    HiddenTypesChoice choice_;
    QList<QCheckBox*> boxes_;
};

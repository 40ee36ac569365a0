#pragma once

#include "ServerLogs.h"

#include <QMainWindow>

class LogTextView;
class UserInteraction;

// "Server Log" (frmServerLog) and "Download Log" (frmDownloadLog): the whole log as it stood
// when the window opened, read-only, with "Find..." and "Find Next". Opening it closes the
// log's handle around the load, so every line written so far is shown and none is lost.
class frmLogViewer : public QMainWindow {
    Q_OBJECT
public:
    frmLogViewer(ServerLogs& logs, ServerLogs::Log log, UserInteraction& ui,
                 QWidget* parent = nullptr);

    LogTextView* pane() const { return pane_; }

private:
    void buildMenus();

    UserInteraction& ui_;
    QWidget* client_ = nullptr;
    LogTextView* pane_ = nullptr;
};

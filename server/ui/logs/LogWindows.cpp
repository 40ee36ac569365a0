#include "LogWindows.h"

#include "MenuGuard.h"
#include "ShowOnce.h"
#include "frmLogViewer.h"

#include <QAction>

namespace {
void connectViewerItem(QAction* item, const char* name, ServerLogs::Log log, ServerLogs& logs,
                       UserInteraction& ui, const WindowOwner& owner) {
    const OnceWindow<frmLogViewer> window;
    QObject::connect(item, &QAction::triggered, item, [owner, &logs, &ui, name, log, window] {
        RunMenuItem(ui, name, [&] {
            window.show([&] { return owner.dress(new frmLogViewer(logs, log, ui, owner.parent)); });
        });
    });
}
} // namespace

void InstallLogWindows(const LogMenuItems& items, ServerLogs& logs, UserInteraction& ui,
                       const WindowOwner& owner) {
    connectViewerItem(items.serverLog, "mServerLog", ServerLogs::Log::Server, logs, ui, owner);
    connectViewerItem(items.downloadLog, "mDownloadLog", ServerLogs::Log::Download, logs, ui,
                      owner);
}

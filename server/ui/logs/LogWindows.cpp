#include "LogWindows.h"

#include "MenuGuard.h"
#include "MenuOrder.h"
#include "ServerEngine.h"
#include "ShowOnce.h"
#include "SkinPainter.h"
#include "frmLogViewer.h"

#include <QAction>
#include <QMenu>

namespace {
void addViewerItem(QWidget* mainWindow, ServerEngine& engine, QMenu* open, const char* name,
                   const QString& text, ServerLogs::Log log, QAction* before) {
    auto* item = new QAction(text, open);
    item->setObjectName(QLatin1String(name));
    open->insertAction(before, item);
    const OnceWindow<frmLogViewer> window;
    QObject::connect(item, &QAction::triggered, open, [mainWindow, &engine, name, log, window] {
        RunMenuItem(engine.interaction(), name, [&] {
            window.show([&] {
                return WearSkins(
                    new frmLogViewer(engine.logs(), log, engine.interaction(), mainWindow),
                    mainWindow);
            });
        });
    });
}
} // namespace

void InstallLogWindows(QWidget* mainWindow, ServerEngine& engine) {
    auto* open = mainWindow->findChild<QMenu*>(QStringLiteral("mOpen"));
    if (!open)
        return;
    addViewerItem(mainWindow, engine, open, "mServerLog", QStringLiteral("Server Log"),
                  ServerLogs::Log::Server, firstPresent(open, {"mDownloadLog"}));
    addViewerItem(mainWindow, engine, open, "mDownloadLog", QStringLiteral("Download Log"),
                  ServerLogs::Log::Download, nullptr);
}

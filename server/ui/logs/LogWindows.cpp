#include "LogWindows.h"

#include "content/windows/MenuGuard.h"
#include "core/ServerEngine.h"
#include "frmLogViewer.h"
#include "ui/MenuOrder.h"
#include "ui/skins/SkinPainter.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace {
void addViewerItem(QWidget* mainWindow, ServerEngine& engine, QMenu* open, const char* name,
                   const QString& text, ServerLogs::Log log, QAction* before) {
    auto* item = new QAction(text, open);
    item->setObjectName(QLatin1String(name));
    open->insertAction(before, item);
    auto window = std::make_shared<QPointer<frmLogViewer>>();
    QObject::connect(item, &QAction::triggered, open, [mainWindow, &engine, name, log, window] {
        RunMenuItem(engine.interaction(), name, [&] {
            if (!*window)
                *window = WearSkins(
                    new frmLogViewer(engine.logs(), log, engine.interaction(), mainWindow),
                    mainWindow);
            frmLogViewer* viewer = window->data();
            viewer->show();
            viewer->raise();
            viewer->activateWindow();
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

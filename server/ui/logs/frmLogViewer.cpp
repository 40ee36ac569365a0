#include "frmLogViewer.h"

#include "LogTextView.h"
#include "ScreenCentre.h"
#include "Twips.h"
#include "WindowFit.h"
#include "core/LogSearch.h"

#include <QMenu>
#include <QMenuBar>

namespace {
constexpr QSize kClientSize = twipsSize(5865, 2670);

QAction* addItem(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& title) {
    auto* menu = new QMenu(title, bar);
    menu->setObjectName(QLatin1String(name));
    bar->addMenu(menu);
    return menu;
}
} // namespace

frmLogViewer::frmLogViewer(ServerLogs& logs, ServerLogs::Log log, UserInteraction& ui,
                           QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(ui) {
    const bool server = log == ServerLogs::Log::Server;
    setObjectName(server ? QStringLiteral("frmServerLog") : QStringLiteral("frmDownloadLog"));
    setWindowTitle(server ? QStringLiteral("Server Log") : QStringLiteral("Download Log"));
    setAttribute(Qt::WA_DeleteOnClose);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(kClientSize);
    setCentralWidget(client_);

    pane_ = new LogTextView(client_);
    pane_->setObjectName(QStringLiteral("RichTextBox1"));
    pane_->setAccessibleName(windowTitle());
    pane_->setGeometry(twipsRect(120, 120, 5655, 2415));
    pane_->setLogText(logs.readWhole(log));

    buildMenus();
    FitWindowToFont(client_);
    adjustSize();
    setFixedSize(sizeHint());
    placeAtScreenCentre(this);
}

void frmLogViewer::buildMenus() {
    QMenu* file = addMenu(menuBar(), "mFile", QStringLiteral("File"));
    connect(addItem(file, "mClose", QStringLiteral("Close")), &QAction::triggered, this,
            &QWidget::close);
    QMenu* edit = addMenu(menuBar(), "mEdit", QStringLiteral("Edit"));
    connect(addItem(edit, "mFind", QStringLiteral("Find...")), &QAction::triggered, this,
            [this] { FindInLog(*pane_, ui_); });
    connect(addItem(edit, "mFindNext", QStringLiteral("Find Next")), &QAction::triggered, this,
            [this] { FindNextInLog(*pane_, ui_); });
}

#include "frmLogViewer.h"

#include "LogSearch.h"
#include "LogTextView.h"
#include "MenuBuilding.h"
#include "ScreenCentre.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QMenu>
#include <QMenuBar>

namespace {
constexpr QSize kClientSize = twipsSize(5865, 2670);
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
    WindowKeys::install(this);
    FitWindowToFont(client_);
    adjustSize();
    setFixedSize(sizeHint());
    placeAtScreenCentre(this);
}

void frmLogViewer::buildMenus() {
    QMenu* file = NewMenu(menuBar(), "mFile", QStringLiteral("&File"));
    menuBar()->addMenu(file);
    connect(AddMenuItem(file, "mClose", QStringLiteral("Close")), &QAction::triggered, this,
            &QWidget::close);
    QMenu* edit = NewMenu(menuBar(), "mEdit", QStringLiteral("&Edit"));
    menuBar()->addMenu(edit);
    connect(AddMenuItem(edit, "mFind", QStringLiteral("Find...")), &QAction::triggered, this,
            [this] { FindInLog(*pane_, ui_); });
    connect(AddMenuItem(edit, "mFindNext", QStringLiteral("Find Next")), &QAction::triggered, this,
            [this] { FindNextInLog(*pane_, ui_); });
}

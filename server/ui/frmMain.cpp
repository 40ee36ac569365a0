#include "frmMain.h"

#include "ActivityPane.h"
#include "AllowUploadingItem.h"
#include "ConnectionWindows.h"
#include "SearchItem.h"
#include "Twips.h"
#include "content/windows/ShareFolderWindows.h"
#include "content/windows/SiteContentWindows.h"
#include "core/ServerEngine.h"
#include "peer/windows/PeerWindows.h"
#include "ui/logs/LogWindows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace {
// The window shows the activity pane, the two value rows, the counters strip and the
// shared-file list at once.
constexpr QSize kClientSize = twipsSize(7725, 4005);

QMenu* newMenu(QWidget* owner, const char* name, const QString& title) {
    auto* menu = new QMenu(title, owner);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    return menu;
}

QAction* addMenuItem(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

// A submenu stays out of sight while nothing has been put into it.
void hideEmptySubmenus(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* action : menu->actions())
            if (QMenu* sub = action->menu())
                action->setVisible(!sub->isEmpty());
    });
}
} // namespace

frmMain::frmMain(ServerEngine& engine, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      engine_(engine) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tavlo Web Server"));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    client->setPalette(black);
    client->setFixedSize(kClientSize);
    setCentralWidget(client);

    activity_ = new ActivityPane(client);
    activity_->setGeometry(twipsRect(120, 120, 4815, 2535));
    // The counters are measured for their width with the pane's layout pass.
    connect(activity_, &ActivityPane::laidOut, this, &frmMain::sizeCounters);

    fileList_ = new QListWidget(client);
    fileList_->setObjectName(QStringLiteral("ListView1"));
    fileList_->setGeometry(twipsRect(5200, 120, 2415, 2535));
    fileList_->setToolTip(QStringLiteral("Current Shared Files"));

    QLabel* caption =
        addLabel("Label5", QStringLiteral("Working Directory:"), twipsRect(120, 2760, 1695, 255));
    shareFolder_ =
        addValue("Label6", caption, 1800, 2760, QStringLiteral("Current server directory."));
    caption = addLabel("Label3", QStringLiteral("IP Address:"), twipsRect(120, 3120, 1095, 375));
    localIP_ = addValue("Label4", caption, 1320, 3120, QStringLiteral("Local IP Address."));
    caption = addLabel("Label1", QStringLiteral("Hits:"), twipsRect(480, 3600, 495, 255));
    hits_ =
        addValue("Label2", caption, 960, 3600, QStringLiteral("Accumulative connection total."));
    caption = addLabel("Label7", QStringLiteral("Downloads:"), twipsRect(1800, 3600, 975, 255));
    downloads_ =
        addValue("Label8", caption, 2880, 3600, QStringLiteral("Accumulative Download Total."));
    caption = addLabel("Label9", QStringLiteral("Uploads:"), twipsRect(3720, 3600, 855, 255));
    uploads_ = addValue("Label10", caption, 4560, 3600, QString());

    buildMenus();
    InstallSiteContentWindows(this, engine_);
    InstallShareFolderWindows(this, engine_);
    InstallPeerWindows(this, engine_);
    InstallConnectionWindows(this, engine_);
    InstallLogWindows(this, engine_);

    setSizedText(shareFolder_, engine_.shareFolder());
    setSizedText(localIP_, engine_.localIP());
    showCounters();
    sizeCounters();
    connect(&engine_, &ServerEngine::shareFolderChanged, this,
            [this](const QString& folder) { setSizedText(shareFolder_, folder); });
    connect(&engine_, &ServerEngine::localIPChanged, this,
            [this](const QString& address) { setSizedText(localIP_, address); });
    connect(&engine_, &ServerEngine::countersChanged, this, &frmMain::showCounters);

    adjustSize();
    setFixedSize(sizeHint());
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = newMenu(bar, "mFile", QStringLiteral("File"));
    file->addMenu(newMenu(file, "mOpen", QStringLiteral("Open")));
    QAction* quit = addMenuItem(file, "mQuit_File", QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    hideEmptySubmenus(file);
    bar->addMenu(file);

    QMenu* settings = newMenu(bar, "mSettings", QStringLiteral("Settings"));
    addMenuItem(settings, "mAutoUpdate", QStringLiteral("Auto Update"))->setCheckable(true);
    addAllowUploadingItem(settings, engine_);
    hideEmptySubmenus(settings);
    bar->addMenu(settings);

    QMenu* tools = newMenu(bar, "mTools", QStringLiteral("Tools"));
    addSearchItem(tools, engine_.interaction(), engine_.programFolder());
    bar->addMenu(tools);
    bar->addMenu(newMenu(bar, "mInfo", QStringLiteral("Info")));
}

QLabel* frmMain::addLabel(const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, centralWidget());
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    if (!text.isEmpty()) {
        // Captions: bold sans-serif, never cut off where the platform's font runs wider.
        QFont bold(QStringLiteral("Sans Serif"));
        bold.setStyleHint(QFont::SansSerif);
        bold.setPointSizeF(8.25);
        bold.setBold(true);
        label->setFont(bold);
        label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
    }
    return label;
}

QLabel* frmMain::addValue(const char* name, const QLabel* caption, int left, int top,
                          const QString& tip) {
    constexpr int kGap = 6;
    const int x =
        std::max(twips(left), caption->geometry().left() + caption->sizeHint().width() + kGap);
    QLabel* label = addLabel(name, QString(), QRect(x, twips(top), 0, 0));
    label->setToolTip(tip);
    return label;
}

void frmMain::setSizedText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return; // measuring a label's text is not free, and counters change one at a time
    label->setText(text);
    label->adjustSize();
}

void frmMain::showCounters() {
    // The numbers show at once; measuring them for their width waits for the layout timer,
    // since the hits change with every page served.
    for (const auto& [label, count] :
         {std::pair{hits_, engine_.hitCount()}, std::pair{downloads_, engine_.downloadCount()},
          std::pair{uploads_, engine_.uploadCount()}}) {
        const QString text = QString::number(count);
        if (label->text() != text) {
            label->setText(text);
            countersToSize_ = true;
        }
    }
    if (countersToSize_)
        activity_->scheduleLayout();
}

void frmMain::appendActivity(const QString& text, const QColor& colour) {
    activity_->appendActivity(text, colour);
}

void frmMain::sizeCounters() {
    if (!countersToSize_)
        return;
    countersToSize_ = false;
    for (QLabel* label : {hits_, downloads_, uploads_})
        label->adjustSize();
}

void frmMain::placeAtHalfScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2, area.y() + area.height() / 2);
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closing();
}

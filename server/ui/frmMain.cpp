#include "frmMain.h"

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
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace {
// The window shows the activity pane, the two value rows, the counters strip and the
// shared-file list at once.
constexpr QSize kClientSize = twipsSize(7725, 4005);
// New entries are laid out at most this often: a burst of requests costs one layout.
constexpr int kPaneLayoutMs = 100;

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

    activity_ = new QPlainTextEdit(client);
    activity_->setObjectName(QStringLiteral("RichTextBox1"));
    activity_->setGeometry(twipsRect(120, 120, 4815, 2535));
    activity_->setReadOnly(true);
    activity_->setToolTip(QStringLiteral("Server Activity"));
    activity_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Nobody undoes the pane; a history of every entry would only grow.
    activity_->document()->setUndoRedoEnabled(false);
    // Each entry is one paragraph: the pane keeps the most recent ones (the server log keeps
    // them all), so a long run does not grow without end.
    activity_->setMaximumBlockCount(PaneEntryLimit);
    paneLayout_.setSingleShot(true);
    paneLayout_.setInterval(kPaneLayoutMs);
    connect(&paneLayout_, &QTimer::timeout, this, &frmMain::layOutPane);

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
    if (countersToSize_ && !paneLayout_.isActive())
        paneLayout_.start();
}

void frmMain::appendActivity(const QString& text, const QColor& colour) {
    if (text.isEmpty())
        return;
    // The engine ends lines with CR LF (or CR). A break that opens a piece starts a new
    // paragraph; the breaks inside a piece (the lines of a request) are line breaks within it.
    // The text reads the same either way, and every paragraph costs a block of the document.
    QString lines = text;
    if (lines.contains(QLatin1Char('\r'))) {
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    const qsizetype opening = lines.startsWith(QLatin1Char('\n')) ? 1 : 0;
    for (qsizetype at = lines.indexOf(QLatin1Char('\n'), opening); at >= 0;
         at = lines.indexOf(QLatin1Char('\n'), at + 1))
        lines[at] = QChar::LineSeparator;
    // The text goes in at once; laying it out waits for the layout timer (and, while the
    // window is hidden, until it is shown), so a burst of connections is laid out once
    // instead of once per piece.
    if (!paneEditOpen_) {
        paneEditOpen_ = true;
        paneCursor_ = QTextCursor(activity_->document());
        paneCursor_.beginEditBlock();
        // Only this cursor writes to the pane, so it stays at the end: moving it there once
        // spares laying out the last paragraph for every piece.
        paneCursor_.setPosition(activity_->document()->characterCount() - 1);
        paneLayout_.start();
    }
    if (!paneFormat_.hasProperty(QTextFormat::ForegroundBrush) ||
        colour != paneFormat_.foreground().color())
        paneFormat_.setForeground(colour);
    paneCursor_.insertText(lines, paneFormat_);
}

void frmMain::sizeCounters() {
    if (!countersToSize_)
        return;
    countersToSize_ = false;
    for (QLabel* label : {hits_, downloads_, uploads_})
        label->adjustSize();
}

void frmMain::layOutPane() {
    sizeCounters();
    if (!paneEditOpen_ || !isVisible())
        return; // showEvent lays out what came while hidden
    paneEditOpen_ = false;
    paneCursor_.endEditBlock();
    activity_->verticalScrollBar()->setValue(activity_->verticalScrollBar()->maximum());
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    layOutPane();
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

#include "frmMain.h"

#include "ActivityPane.h"
#include "ClickableImage.h"
#include "MainClientArea.h"
#include "MainTray.h"
#include "MenuBuilding.h"
#include "ServerEngine.h"
#include "Twips.h"
#include "UserInteraction.h"
#include "frmConnectPhone.h"
#include "frmSplash.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

frmMain::frmMain(ServerEngine& engine, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      engine_(engine) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Tavlo Web Server"));
    // Drawn at two sizes: the small one stays sharp in the tray and on title bars.
    QIcon programIcon(engine_.folders().shipped(QStringLiteral("icons/tavlo.png")));
    programIcon.addFile(engine_.folders().shipped(QStringLiteral("icons/tavlo-32.png")));
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(programIcon); // every window of the program wears it

    client_ = new MainClientArea(this);
    setCentralWidget(client_);
    connect(client_, &MainClientArea::mouseMoved, this, &frmMain::mouseMoved);

    activity_ = new ActivityPane(client_);
    activity_->setGeometry(twipsRect(120, 120, 4815, 2535));
    // The pane's own mouse movement counts too, in its own coordinates; it goes no further.
    activity_->setAttribute(Qt::WA_NoMousePropagation);
    activity_->viewport()->setMouseTracking(true);
    activity_->viewport()->installEventFilter(this);
    // The counters are measured for their width with the pane's layout pass.
    connect(activity_, &ActivityPane::laidOut, this, &frmMain::sizeCounters);

    fileList_ = new QListWidget(client_);
    fileList_->setObjectName(QStringLiteral("ListView1"));
    fileList_->setGeometry(twipsRect(5200, 120, 2415, 2535));
    fileList_->setToolTip(QStringLiteral("Current Shared Files"));
    fileList_->setAttribute(Qt::WA_NoMousePropagation);
    addFile_ = addButton("Command3", QStringLiteral("Add"), twipsRect(5400, 2760, 975, 375),
                         QStringLiteral("Add file to shared folder."));
    deleteFile_ = addButton("Command4", QStringLiteral("Delete"), twipsRect(6480, 2760, 975, 375),
                            QStringLiteral("Delete file from shared folder."));

    QLabel* caption =
        addLabel("Label5", QStringLiteral("Working Directory:"), twipsRect(120, 2760, 1695, 255));
    shareFolder_ =
        addValue("Label6", caption, 1800, 2760, QStringLiteral("Current server directory."));
    caption = addLabel("Label3", QStringLiteral("IP Address:"), twipsRect(120, 3120, 1095, 375));
    localIP_ = addValue("Label4", caption, 1320, 3120, QStringLiteral("Local IP Address."));
    // The counters' strip: a reset picture, a caption and a value each, in this order.
    hits_ = addCounter(
        "Image1", QStringLiteral("reset-connections"), 0, QStringLiteral("Reset Connections"),
        "Label1", QStringLiteral("Hits:"), twipsRect(480, 3600, 495, 255), "Label2", 960,
        QStringLiteral("Accumulative connection total."), &ServerCounters::setHitCount);
    downloads_ = addCounter(
        "Image2", QStringLiteral("reset-downloads"), 1320, QStringLiteral("Reset Downloads"),
        "Label7", QStringLiteral("Downloads:"), twipsRect(1800, 3600, 975, 255), "Label8", 2880,
        QStringLiteral("Accumulative Download Total."), &ServerCounters::setDownloadCount);
    uploads_ =
        addCounter("Image3", QStringLiteral("reset-uploads"), 3240, QStringLiteral("Reset Uploads"),
                   "Label9", QStringLiteral("Uploads:"), twipsRect(3720, 3600, 855, 255), "Label10",
                   4560, QString(), &ServerCounters::setUploadCount);
    minimize_ =
        addImage("Image4", QStringLiteral("minimize"), MainWindowPanels::MinimizeLeftWithList, 3480,
                 QStringLiteral("Click To Minimize"));
    // A button: the pointer resting on it never brings the file list in, which would move it.
    minimize_->setAttribute(Qt::WA_NoMousePropagation);
    connect(minimize_, &ClickableImage::clicked, this, &frmMain::minimizeToTray);

    buildMenus();

    tray_ = new MainTray(this, trayMenu_, programIcon, this);

    setSizedText(shareFolder_, engine_.share().shareFolder());
    setSizedText(localIP_, engine_.share().localIP());
    showCounters();
    sizeCounters();
    connect(&engine_.share(), &ShareLocation::shareFolderChanged, this,
            [this](const QString& folder) { setSizedText(shareFolder_, folder); });
    connect(&engine_.share(), &ShareLocation::localIPChanged, this,
            [this](const QString& address) { setSizedText(localIP_, address); });
    connect(&engine_.counters(), &ServerCounters::countersChanged, this, &frmMain::showCounters);

    applyPanels();
}

frmMain::~frmMain() {
    // Filters of a window being torn down must not reach its members any more.
    activity_->viewport()->removeEventFilter(this);
}

void frmMain::buildMenus() {
    // The tray icon's menu; it never shows in the menu bar.
    trayMenu_ = NewMenu(this, "mMain", QStringLiteral("Main"));
    connect(AddMenuItem(trayMenu_, "mQuit", QStringLiteral("Quit")), &QAction::triggered, this,
            &QWidget::close);

    QMenuBar* bar = menuBar();
    QMenu* file = NewMenu(bar, "mFile", QStringLiteral("&File"));
    QMenu* open = NewMenu(file, "mOpen", QStringLiteral("Open"));
    menus_.activeConnections =
        AddMenuItem(open, "mActiveConnections", QStringLiteral("Active Connections"));
    menus_.serverLog = AddMenuItem(open, "mServerLog", QStringLiteral("Server Log"));
    menus_.downloadLog = AddMenuItem(open, "mDownloadLog", QStringLiteral("Download Log"));
    file->addMenu(open);
    QAction* quit = AddMenuItem(file, "mQuit_File", QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    bar->addMenu(file);

    QMenu* settings = NewMenu(bar, "mSettings", QStringLiteral("&Settings"));
    menus_.autoUpdate = AddMenuItem(settings, "mAutoUpdate", QStringLiteral("Auto Update"));
    menus_.allowUploading =
        AddMenuItem(settings, "mAllowUploading", QStringLiteral("Allow Uploading"));
    menus_.banIPAddresses =
        AddMenuItem(settings, "mBanIPAddresses", QStringLiteral("Ban IP Addresses"));
    menus_.hideFileTypes =
        AddMenuItem(settings, "mHideFileTypes", QStringLiteral("Hide/Unhide File Types"));
    menus_.ipAddress = AddMenuItem(settings, "mIPAddress", QStringLiteral("Set IP Address"));
    menus_.shareFolder = AddMenuItem(settings, "mShareFolder", QStringLiteral("Set Share Folder"));
    menus_.hitCounter = NewMenu(settings, "mHitCounter", QStringLiteral("Hit Counter"));
    settings->addMenu(menus_.hitCounter);
    menus_.directoryServer =
        AddMenuItem(settings, "mDirectoryServer", QStringLiteral("Directory Server..."));
    QMenu* pin = NewMenu(settings, "mPin", QStringLiteral("Pin"));
    fileListToggle_ = pinToggle(pin, "mFileList", QStringLiteral("File List"), "FileList",
                                &MainWindowPanels::toggleFileList);
    toolbarToggle_ = pinToggle(pin, "mToolbar", QStringLiteral("Toolbar"), "Toolbar",
                               &MainWindowPanels::toggleToolbar);
    settings->addMenu(pin);
    menus_.skins = NewMenu(settings, "mSkins", QStringLiteral("Skins"));
    settings->addMenu(menus_.skins);
    bar->addMenu(settings);

    QMenu* tools = NewMenu(bar, "mTools", QStringLiteral("&Tools"));
    menus_.addMeToServerList =
        AddMenuItem(tools, "mAddMeToServerList", QStringLiteral("Add Me To Server List"));
    menus_.deleteMeFromServerList =
        AddMenuItem(tools, "mDeleteMeFromServerList", QStringLiteral("Delete Me From Server List"));
    menus_.refresh = AddMenuItem(tools, "mRefresh", QStringLiteral("Refresh Server Directory"));
    menus_.upload = AddMenuItem(tools, "mUpload", QStringLiteral("Upload/Download"));
    menus_.search = AddMenuItem(tools, "mSearch", QStringLiteral("Search"));
    bar->addMenu(tools);

    QMenu* info = NewMenu(bar, "mInfo", QStringLiteral("&Info"));
    menus_.connectPhone =
        AddMenuItem(info, "mConnectPhone", QLatin1String(ConnectPhoneTexts::Title));
    connect(AddMenuItem(info, "mHelp", QStringLiteral("Help")), &QAction::triggered, this, [this] {
        engine_.interaction().openDocument(engine_.folders().shipped(QStringLiteral("help.htm")));
    });
    connect(AddMenuItem(info, "mAbout", QStringLiteral("About Tavlo WebServer")),
            &QAction::triggered, this, &frmMain::showAbout);
    bar->addMenu(info);
}

QAction* frmMain::pinToggle(QMenu* pin, const char* name, const QString& text, const char* setting,
                            void (MainWindowPanels::*toggle)(bool)) {
    QAction* item = AddMenuItem(pin, name, text);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, setting, toggle](bool checked) {
        (panels_.*toggle)(checked);
        applyPanels();
        engine_.settings().setValue(QLatin1String(setting),
                                    checked ? QStringLiteral("True") : QStringLiteral("False"));
    });
    return item;
}

QLabel* frmMain::addLabel(const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, client_);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Movement over a label counts as movement over the window: the label lets it through.
    label->setMouseTracking(true);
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
        // As high as the text, so that a tall box never reaches into the strip below.
        label->resize(std::max(place.width(), label->sizeHint().width()),
                      label->sizeHint().height());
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

QPushButton* frmMain::addButton(const char* name, const QString& text, const QRect& place,
                                const QString& tip) {
    auto* button = new QPushButton(text, client_);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setToolTip(tip);
    return button;
}

QLabel* frmMain::addCounter(const char* image, const QString& picture, int imageLeft,
                            const QString& imageTip, const char* captionName,
                            const QString& captionText, const QRect& captionPlace,
                            const char* valueName, int valueLeft, const QString& valueTip,
                            void (ServerCounters::*reset)(qint64)) {
    ClickableImage* resetImage = addImage(image, picture, imageLeft, 3480, imageTip);
    ServerCounters* counters = &engine_.counters();
    connect(resetImage, &ClickableImage::clicked, this,
            [counters, reset] { (counters->*reset)(0); });
    QLabel* captionLabel = addLabel(captionName, captionText, captionPlace);
    QLabel* value = addValue(valueName, captionLabel, valueLeft, 3600, valueTip);
    for (QWidget* control : {static_cast<QWidget*>(resetImage), static_cast<QWidget*>(captionLabel),
                             static_cast<QWidget*>(value)})
        strip_.append({control, control->x()});
    return value;
}

ClickableImage* frmMain::addImage(const char* name, const QString& picture, int left, int top,
                                  const QString& tip) {
    auto* image = new ClickableImage(client_);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(twipsRect(left, top, 480, 480));
    image->setPixmap(QPixmap(
        engine_.folders().shipped(QStringLiteral("icons/") + picture + QStringLiteral(".png"))));
    image->setToolTip(tip);
    image->setCursor(Qt::PointingHandCursor);
    image->setMouseTracking(true);
    return image;
}

void frmMain::setSizedText(QLabel* label, const QString& text) {
    // A folder or address longer than the window has room for shows both its ends; the whole
    // text stays the label's for screen readers.
    label->setProperty("wholeText", text);
    label->setAccessibleName(text);
    constexpr int kMargin = 6;
    const int room = std::max(0, client_->width() - label->x() - kMargin);
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
    if (label->text() == shown)
        return; // measuring a label's text is not free
    label->setText(shown);
    label->adjustSize();
}

void frmMain::showCounters() {
    // The numbers show at once; measuring them for their width waits for the pane's layout
    // pass, since the hits change with every page served.
    for (const auto& [label, count] : {std::pair{hits_, engine_.counters().hitCount()},
                                       std::pair{downloads_, engine_.counters().downloadCount()},
                                       std::pair{uploads_, engine_.counters().uploadCount()}}) {
        const QString text = QString::number(count);
        if (label->text() != text) {
            label->setText(text);
            countersToSize_ = true;
        }
    }
    if (countersToSize_)
        activity_->scheduleLayout();
}

void frmMain::sizeCounters() {
    if (!countersToSize_)
        return;
    countersToSize_ = false;
    const QList<int> widths = counterWidths();
    for (QLabel* label : {hits_, downloads_, uploads_})
        label->adjustSize();
    if (widths != counterWidths())
        applyPanels(); // the strip flows with its counters' widths
}

QList<int> frmMain::counterWidths() const {
    return {hits_->width(), downloads_->width(), uploads_->width()};
}

void frmMain::appendActivity(const QString& text, ActivityColour colour) {
    activity_->appendActivity(text, colour);
}

void frmMain::setTrayTip(const QString& tip) {
    trayTip_ = tip;
    tray_->setToolTip(tip);
}

void frmMain::switchOnFileList() {
    fileListToggle_->trigger();
}

void frmMain::switchOnToolbar() {
    toolbarToggle_->trigger();
}

void frmMain::addTrayIcon() {
    tray_->add();
}

void frmMain::mouseMoved(const QPoint& position) {
    const MainWindowPanels before = panels_;
    panels_.mouseMoved(position.x() * 15, position.y() * 15, toolbarToggle_->isChecked(),
                       fileListToggle_->isChecked());
    if (panels_.clientSize() != before.clientSize())
        applyPanels();
}

void frmMain::applyPanels() {
    // "Click To Minimize" stands at the strip's right end, after the uploads counter, or where
    // the designer put it beside the file list; it never covers the counter, and the strip is
    // as wide as it needs to be to show both.
    constexpr int kGap = 6;
    // A long count pushes the next picture and its caption along, never under itself.
    int end = 0;
    int shift = 0;
    for (const auto& [control, designLeft] : strip_) {
        if (qobject_cast<ClickableImage*>(control))
            shift = end > 0 ? std::max(0, end + kGap - designLeft) : 0;
        control->move(designLeft + shift, control->y());
        end = std::max(end, control->geometry().right() + 1);
    }
    const int afterCounter = end + kGap;
    const int left = panels_.fileListShown()
                         ? std::max(twips(MainWindowPanels::MinimizeLeftWithList), afterCounter)
                         : afterCounter;
    minimize_->move(left, minimize_->y());
    // The file list and its buttons out of view are out of reach too (also of the Tab key),
    // and never peek in where the strip makes the window wider.
    for (QWidget* control : {static_cast<QWidget*>(fileList_), static_cast<QWidget*>(addFile_),
                             static_cast<QWidget*>(deleteFile_)})
        control->setVisible(panels_.fileListShown());
    QSize client = twipsSize(panels_.clientSize().width(), panels_.clientSize().height());
    if (panels_.toolbarShown())
        client.setWidth(std::max(client.width(), minimize_->geometry().right() + 1));
    // The window is as large as its client area and menu bar, and the user cannot resize it.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    client_->setFixedSize(client);
    for (QLabel* label : {shareFolder_, localIP_})
        setSizedText(label, label->property("wholeText").toString());
    setFixedSize(client.width(), client.height() + menuBar()->heightForWidth(client.width()));
}

void frmMain::minimizeToTray() {
    // Hidden only where the tray icon can bring the window back.
    if (tray_->shown())
        hide();
    else
        showMinimized();
}

void frmMain::showAbout() {
    frmSplash::showWithoutWaiting(engine_.folders().shipped(QStringLiteral("splash.jpg")), 8);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched == activity_->viewport()) {
        const auto* move = static_cast<QMouseEvent*>(event);
        mouseMoved(activity_->viewport()->mapTo(activity_, move->position().toPoint()));
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::placeAtHalfScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2, area.y() + area.height() / 2);
}

void frmMain::closeEvent(QCloseEvent* event) {
    tray_->remove();
    event->accept();
    emit closing();
}

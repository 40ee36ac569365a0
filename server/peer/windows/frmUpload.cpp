#include "frmUpload.h"

#include "FolderBrowser.h"
#include "MenuBuilding.h"
#include "PeerExchange.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"
#include "lan/LanDiscovery.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace {
// The status pane keeps this many lines; older ones are dropped.
constexpr int kPaneLineLimit = 10000;
// Entries of the server choice found on the local network carry their address here (their text
// says where they were found) and this mark.
constexpr int kAddressRole = Qt::UserRole;
constexpr int kLanRole = Qt::UserRole + 1;

// The local file list reports every key after handling it itself (selection, moving).
class KeyReportingList : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void(int)> keyPressed;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        QListWidget::keyPressEvent(event);
        if (keyPressed)
            keyPressed(key);
    }
};

QStringList itemTexts(const QListWidget* list, bool selectedOnly) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (!selectedOnly || list->item(row)->isSelected())
            texts << list->item(row)->text();
    return texts;
}

// The controls' font: a small sans-serif, as the layout was drawn for.
QFont controlFont(bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace

frmUpload::frmUpload(PeerExchange& peers, UserInteraction& ui, const QString& startFolder,
                     QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      peers_(peers), actions_(*this, ui) {
    setObjectName(QStringLiteral("frmUpload"));
    setWindowTitle(QStringLiteral("Upload/Download file(s)"));

    // Transparent, so that a painted background shows behind the controls.
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(twipsSize(7755, 6105));
    client_->setFont(controlFont(false));
    setCentralWidget(client_);

    buildMenus();
    buildLocalSide();

    addLabel("Label5", QStringLiteral("Total:"), twipsRect(3240, 840, 855, 255));
    selectedSize_ = addLabel("Label6", QStringLiteral("0"), twipsRect(3240, 1080, 975, 255));
    addLabel("Label7", QStringLiteral("Current File:"), twipsRect(3240, 1440, 975, 255));
    currentFile_ = addLabel("Label8", QStringLiteral("0"), QRect(twips(3240), twips(1680), 0, 0));
    currentFile_->adjustSize();
    addLabel("Label4", QStringLiteral("Progress:"), twipsRect(3240, 2040, 975, 255));
    progress_ = addLabel("Label3", QStringLiteral("0"), QRect(twips(3240), twips(2280), 0, 0));
    progress_->adjustSize();

    connect(addButton("Command1", QStringLiteral("Upload >"), twipsRect(3240, 3360, 975, 375)),
            &QPushButton::clicked, this,
            [this] { run([this] { peers_.uploads().UploadBatch(*this); }); });
    connect(addButton("Command3", QStringLiteral("< Download"), twipsRect(3240, 3840, 975, 375)),
            &QPushButton::clicked, this, [this] { run([this] { actions_.DownloadBatch(); }); });

    buildRemoteSide();

    pane_ = new QPlainTextEdit(client_);
    pane_->setObjectName(QStringLiteral("TransferPane"));
    pane_->setGeometry(twipsRect(240, 5160, 7335, 855));
    pane_->setReadOnly(true);
    // The user may place the insertion point; messages go in there.
    pane_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane_->document()->setUndoRedoEnabled(false);
    pane_->setMaximumBlockCount(kPaneLineLimit);

    showLocalFolder(startFolder);
    WindowKeys::install(this);
    FitWindowToFont(client_);
    adjustSize();
    setFixedSize(sizeHint());
}

void frmUpload::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = NewMenu(bar, "mUploadFile", QStringLiteral("&File"));
    bar->addMenu(file);
    connect(AddMenuItem(file, "mExit", QStringLiteral("Exit")), &QAction::triggered, this,
            &QWidget::close);
    QMenu* options = NewMenu(bar, "mUploadOptions", QStringLiteral("&Options"));
    bar->addMenu(options);
    connect(AddMenuItem(options, "mAddServerManually", QStringLiteral("Add Server Manually")),
            &QAction::triggered, this, [this] { run([this] { actions_.AddServerManually(); }); });
    connect(AddMenuItem(options, "mDeleteServerManually", QStringLiteral("Delete Server Manually")),
            &QAction::triggered, this,
            [this] { run([this] { actions_.DeleteServerManually(); }); });
}

void frmUpload::buildLocalSide() {
    addLabel("Label1", QStringLiteral("Local Machine:"), twipsRect(240, 240, 2055, 255), true);

    // The drive list at 240, 480 and the tree at 240, 960 to 2625.
    browser_ = new FolderBrowser(FolderBrowser::Drives::Writable, client_);
    browser_->setGeometry(twipsRect(240, 480, 2895, 2625 - 480));
    browser_->setGap(twips(960 - 480) - browser_->driveList()->sizeHint().height());
    connect(browser_, &FolderBrowser::folderChanged, this, &frmUpload::fillLocalFiles);

    auto* files = new KeyReportingList(client_);
    files->setObjectName(QStringLiteral("filList"));
    files->setGeometry(twipsRect(240, 2760, 2895, 2235));
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->keyPressed = [this](int key) {
        run([this, key] { actions_.LocalFileKeyPressed(key); });
    };
    connect(files, &QListWidget::itemSelectionChanged, this,
            [this] { run([this] { actions_.ShowSelectedSize(); }); });
    localFiles_ = files;
}

void frmUpload::buildRemoteSide() {
    addLabel("Label2", QStringLiteral("Remote Machine:"), twipsRect(4320, 240, 2535, 255), true);

    servers_ = new QComboBox(client_);
    servers_->setObjectName(QStringLiteral("Combo1"));
    servers_->setGeometry(
        QRect(twips(4320), twips(480), twips(3255), servers_->sizeHint().height()));
    connect(servers_, &QComboBox::activated, this, &frmUpload::serverChosen);

    remoteFiles_ = new QListWidget(client_);
    remoteFiles_->setObjectName(QStringLiteral("List1"));
    remoteFiles_->setGeometry(twipsRect(4320, 960, 3255, 3960));
    remoteFiles_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(remoteFiles_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { remoteFiles_->setToolTip(item->text()); });
}

QLabel* frmUpload::addLabel(const char* name, const QString& text, const QRect& place,
                            bool heading) {
    auto* label = new QLabel(text, client_);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (heading)
        label->setFont(controlFont(true));
    // Never cut off where the platform's font runs wider, and as high as its text, so that it
    // does not reach into the control below it.
    label->resize(std::max(place.width(), label->sizeHint().width()), label->sizeHint().height());
    return label;
}

QPushButton* frmUpload::addButton(const char* name, const QString& text, const QRect& place) {
    auto* button = new QPushButton(text, client_);
    button->setObjectName(QLatin1String(name));
    // Wider about its centre where the platform's style needs more room for the text.
    constexpr int kTextMargin = 6;
    const int width =
        std::max(place.width(), button->fontMetrics().horizontalAdvance(text) + 2 * kTextMargin);
    button->setGeometry(place.center().x() - width / 2, place.top(), width, place.height());
    return button;
}

void frmUpload::showLocalFolder(const QString& folder) {
    browser_->showFolder(folder);
}

QString frmUpload::localFolder() const {
    return browser_->folder();
}

void frmUpload::fillLocalFiles() {
    // A refresh keeps the selection and the current entry of the names still there.
    const QStringList selected = selectedLocalFiles();
    const QListWidgetItem* currentItem = localFiles_->currentItem();
    const QString current = currentItem ? currentItem->text() : QString();
    {
        const QSignalBlocker quiet(localFiles_);
        localFiles_->clear();
        const QStringList names =
            QDir(localFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(name, localFiles_);
            if (name == current)
                localFiles_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            item->setSelected(selected.contains(name));
        }
    }
    if (selectedLocalFiles() != selected)
        run([this] { actions_.ShowSelectedSize(); });
}

void frmUpload::serverChosen() {
    if (servers_->count() == 0 || servers_->itemText(0).isEmpty())
        return;
    run([this] { peers_.directory().LoadRemoteFileList(*this); });
}

void frmUpload::run(const std::function<void()>& operation) {
    ++running_;
    operation();
    if (--running_ == 0 && closed_)
        deleteLater();
}

void frmUpload::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    // Once the window stands on the screen: fetching the server list takes a while.
    QTimer::singleShot(0, this, [this] {
        if (!closed_)
            run([this] {
                peers_.directory().LoadServerList(*this);
                followLanServers();
            });
    });
}

void frmUpload::closeEvent(QCloseEvent* event) {
    event->accept(); // hides the window at once
    if (!closed_) {
        closed_ = true;
        emit closed();
    }
    if (running_ == 0)
        deleteLater();
}

void frmUpload::appendTransferLine(const QString& line) {
    // At the insertion point, which then stands after the line; a selection is not replaced.
    QTextCursor cursor = pane_->textCursor();
    cursor.clearSelection();
    cursor.insertText(line + QLatin1Char('\n'));
    pane_->setTextCursor(cursor);
}

void frmUpload::followLanServers() {
    if (closed_)
        return;
    LanDiscovery& lan = peers_.directory().lan();
    connect(&lan, &LanDiscovery::found, this,
            [this](const LanServer& server) { DirectoryClient::AddLanServer(*this, server); });
    connect(&lan, &LanDiscovery::lost, this,
            [this](const LanServer& server) { DirectoryClient::RemoveLanServer(*this, server); });
}

QStringList frmUpload::serverEntries() const {
    QStringList entries;
    for (int index = 0; index < servers_->count(); ++index) {
        const QVariant address = servers_->itemData(index, kAddressRole);
        entries << (address.isValid() ? address.toString() : servers_->itemText(index));
    }
    return entries;
}

QString frmUpload::chosenServer() const {
    const int index = servers_->currentIndex();
    return index < 0 ? QString() : serverEntries().value(index);
}

void frmUpload::appendLanServer(const QString& address, const QString& name) {
    const int chosen = servers_->currentIndex();
    servers_->addItem(address + QStringLiteral("  (local network)"));
    const int index = servers_->count() - 1;
    servers_->setItemData(index, address, kAddressRole);
    servers_->setItemData(index, true, kLanRole);
    servers_->setItemData(index, name, Qt::ToolTipRole);
    servers_->setCurrentIndex(chosen);
}

void frmUpload::removeLanServer(const QString& address) {
    for (int index = 0; index < servers_->count(); ++index)
        if (servers_->itemData(index, kLanRole).toBool() &&
            servers_->itemData(index, kAddressRole).toString() == address) {
            removeServer(index);
            return;
        }
}

void frmUpload::appendServer(const QString& address) {
    // A server counts as chosen only once the user picks one.
    const int chosen = servers_->currentIndex();
    servers_->addItem(address);
    servers_->setCurrentIndex(chosen);
}

void frmUpload::removeServer(int index) {
    const int chosen = servers_->currentIndex();
    servers_->removeItem(index);
    // The chosen entry stays chosen when another goes; none is when it goes itself.
    servers_->setCurrentIndex(index == chosen ? -1 : chosen > index ? chosen - 1 : chosen);
}

QStringList frmUpload::remoteFiles() const {
    return itemTexts(remoteFiles_, false);
}

QStringList frmUpload::selectedRemoteFiles() const {
    return itemTexts(remoteFiles_, true);
}

void frmUpload::clearRemoteFiles() {
    remoteFiles_->clear();
}

void frmUpload::appendRemoteFile(const QString& name) {
    remoteFiles_->addItem(name);
}

QStringList frmUpload::selectedLocalFiles() const {
    return itemTexts(localFiles_, true);
}

void frmUpload::refreshLocalFiles() {
    fillLocalFiles();
}

void frmUpload::setSelectedSizeText(const QString& text) {
    selectedSize_->setText(text);
    selectedSize_->resize(std::max(twips(975), selectedSize_->sizeHint().width()),
                          selectedSize_->height());
}

void frmUpload::setCurrentFileText(const QString& text) {
    currentFile_->setText(text);
    currentFile_->adjustSize();
}

void frmUpload::setProgressText(const QString& text) {
    progress_->setText(text);
    progress_->adjustSize();
}

#include "frmSelectFile.h"

#include "Twips.h"
#include "content/ShareFolderManagement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>

namespace {
// The roots offered as drives: the file system's root, then every other mounted volume that
// can be read.
QStringList driveRoots() {
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && volume.rootPath() != QDir::rootPath())
            roots << volume.rootPath();
    return roots;
}
} // namespace

frmSelectFile::frmSelectFile(ServerEngine& engine, const QString& startFolder, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      engine_(engine) {
    setObjectName(QStringLiteral("frmSelectFile"));
    setWindowTitle(QStringLiteral("Add file to File List"));
    setFixedSize(twipsSize(5895, 3615));

    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("drvList"));
    drives_->setGeometry(twipsRect(240, 240, 2055, 315));
    drives_->addItems(driveRoots());
    connect(drives_, &QComboBox::activated, this,
            [this](int index) { showDrive(drives_->itemText(index)); });

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("dirList"));
    tree_->setGeometry(twipsRect(240, 840, 2055, 1890));
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    // Clicks and the keyboard alike: the file list follows the tree's current folder.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (!index.isValid())
                    return;
                folder_ = model_->filePath(index);
                listFiles();
            });

    // The model reads folders in the background: the shown folder is brought into view as its
    // parents are read, until the user moves around in the tree.
    connect(model_, &QFileSystemModel::directoryLoaded, this, &frmSelectFile::reveal);
    const auto revealLater = [this] { QTimer::singleShot(0, this, &frmSelectFile::reveal); };
    connect(model_, &QFileSystemModel::rowsInserted, this, revealLater);
    connect(model_, &QFileSystemModel::layoutChanged, this, revealLater);
    connect(tree_, &QTreeView::expanded, this, &frmSelectFile::stopRevealing);
    connect(tree_, &QTreeView::collapsed, this, &frmSelectFile::stopRevealing);

    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("filList"));
    files_->setGeometry(twipsRect(2520, 840, 3135, 1845));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(twipsRect(3600, 2880, 975, 375));
    connect(ok, &QPushButton::clicked, this, &frmSelectFile::okClicked);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setGeometry(twipsRect(4680, 2880, 975, 375));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    setCurrentFolder(startFolder);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmSelectFile::showDrive(const QString& root) {
    pending_.clear();
    tree_->setRootIndex(model_->index(root));
    folder_ = root;
    listFiles();
}

void frmSelectFile::setCurrentFolder(const QString& folder) {
    folder_ = QDir(folder).absolutePath();
    QString drive = QDir::rootPath();
    for (int i = 0; i < drives_->count(); ++i) {
        const QString root = drives_->itemText(i);
        if (folder_.startsWith(root) && root.size() > drive.size())
            drive = root;
    }
    drives_->setCurrentIndex(drives_->findText(drive));
    tree_->setRootIndex(model_->index(drive));
    pending_ = folder_;
    reveal();
    listFiles();
}

void frmSelectFile::reveal() {
    if (pending_.isEmpty())
        return;
    const QModelIndex index = model_->index(pending_);
    if (!index.isValid())
        return;
    revealing_ = true;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    revealing_ = false;
}

void frmSelectFile::stopRevealing() {
    if (!revealing_)
        pending_.clear();
}

void frmSelectFile::listFiles() {
    files_->clear();
    files_->addItems(QDir(folder_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void frmSelectFile::okClicked() {
    const QListWidgetItem* item = files_->currentItem();
    const QString name = item && item->isSelected() ? item->text() : QString();
    if (AddFileToShare(engine_, folder_, name))
        close();
}

void frmSelectFile::setBackgroundPainter(BackgroundPainter painter) {
    backgroundPainter_ = std::move(painter);
    update();
}

void frmSelectFile::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (backgroundPainter_) {
        QPainter painter(this);
        backgroundPainter_(painter, rect());
    }
}

void frmSelectFile::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

#include "FolderBrowser.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The roots offered as drives: the file system's root, then the other mounted volumes.
QStringList driveRoots(FolderBrowser::Drives drives) {
    QStringList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && volume.rootPath() != QDir::rootPath() &&
            (drives == FolderBrowser::Drives::Readable || !volume.isReadOnly()))
            volumes << volume.rootPath();
    volumes.sort();
    volumes.removeDuplicates();
    return QStringList{QDir::rootPath()} + volumes;
}

// The drive a folder lies on: the longest root that contains it.
QString driveOf(const QComboBox* drives, const QString& folder) {
    QString best = QDir::rootPath();
    for (int index = 0; index < drives->count(); ++index) {
        const QString root = drives->itemText(index);
        const bool inside =
            folder == root ||
            folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && root.size() > best.size())
            best = root;
    }
    return best;
}
} // namespace

FolderBrowser::FolderBrowser(Drives drives, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("folderBrowser"));
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("drvList"));
    drives_->addItems(driveRoots(drives));
    connect(drives_, &QComboBox::activated, this, [this](int index) {
        const QString root = drives_->itemText(index);
        setFolder(driveFolders_.value(root, root), true);
    });

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("dirList"));
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    // Deep folders keep their whole names: the tree scrolls sideways instead of cutting them.
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (revealing_ || !current.isValid())
                    return;
                revealPending_ = false;
                setFolder(model_->filePath(current), false);
            });
    connect(model_, &QFileSystemModel::directoryLoaded, this, &FolderBrowser::reveal);
    const auto revealLater = [this] { QTimer::singleShot(0, this, &FolderBrowser::reveal); };
    connect(model_, &QFileSystemModel::rowsInserted, this, revealLater);
    connect(model_, &QFileSystemModel::layoutChanged, this, revealLater);
    connect(tree_, &QTreeView::expanded, this, &FolderBrowser::userMoved);
    connect(tree_, &QTreeView::collapsed, this, &FolderBrowser::userMoved);
    connect(tree_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            &FolderBrowser::userMoved);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(drives_);
    layout->addWidget(tree_, 1);
    setFocusProxy(tree_);
}

void FolderBrowser::setGap(int pixels) {
    static_cast<QVBoxLayout*>(layout())->setSpacing(pixels);
}

void FolderBrowser::showFolder(const QString& folder) {
    setFolder(folder, true);
}

void FolderBrowser::setFolder(const QString& folder, bool revealIt) {
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const bool changed = path != folder_;
    folder_ = path;
    const QString drive = driveOf(drives_, path);
    driveFolders_.insert(drive, path);
    if (drive != drives_->currentText() || !tree_->rootIndex().isValid()) {
        drives_->setCurrentIndex(drives_->findText(drive));
        tree_->setRootIndex(model_->index(drive));
    }
    if (revealIt) {
        revealPending_ = true;
        reveal();
    }
    if (changed)
        emit folderChanged(folder_);
}

void FolderBrowser::reveal() {
    if (!revealPending_)
        return;
    const QModelIndex index = model_->index(folder_);
    revealing_ = true;
    if (index == tree_->rootIndex()) {
        tree_->setCurrentIndex(QModelIndex()); // the drive itself: nothing below it chosen
    } else if (index.isValid()) {
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        // Sideways the tree shows the folder's name from its start, one level of its
        // parents before it, not the far end of the widest name.
        int depth = 0;
        for (QModelIndex parent = index.parent(); parent.isValid() && parent != tree_->rootIndex();
             parent = parent.parent())
            ++depth;
        tree_->horizontalScrollBar()->setValue(std::max(0, depth - 1) * tree_->indentation());
    }
    revealing_ = false;
}

void FolderBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Scrolling a hidden tree does not last: the folder is brought into view once shown.
    QTimer::singleShot(0, this, &FolderBrowser::reveal);
}

void FolderBrowser::userMoved() {
    if (!revealing_)
        revealPending_ = false;
}

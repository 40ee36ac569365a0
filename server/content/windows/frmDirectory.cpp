#include "frmDirectory.h"

#include "content/windows/ShareFolderChoice.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

frmDirectory::frmDirectory(UserInteraction& interaction, const QString& startFolder,
                           QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      interaction_(interaction) {
    setObjectName(QStringLiteral("frmDirectory"));
    setWindowTitle(QStringLiteral("Select the Share folder"));
    resize(440, 400);

    // The path field stands where a drive list would: it names the folder and takes a typed
    // path, which the tree then shows.
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("drvList"));
    path_->setPlaceholderText(QStringLiteral("Folder path"));
    connect(path_, &QLineEdit::returnPressed, this, [this] { selectInTree(path_->text()); });
    connect(path_, &QLineEdit::textEdited, this, &frmDirectory::stopRevealing);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("dirList"));
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    // Once the user moves around in the tree, it is no longer pulled back to the folder.
    connect(tree_, &QTreeView::expanded, this, &frmDirectory::stopRevealing);
    connect(tree_, &QTreeView::collapsed, this, &frmDirectory::stopRevealing);
    connect(tree_->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            &frmDirectory::stopRevealing);
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                stopRevealing();
                if (current.isValid())
                    path_->setText(QDir::toNativeSeparators(model_->filePath(current)));
            });
    // The model reads folders in the background: reveal the chosen folder once its
    // parents have been read.
    connect(model_, &QFileSystemModel::directoryLoaded, this, &frmDirectory::reveal);
    const auto revealLater = [this] { QTimer::singleShot(0, this, &frmDirectory::reveal); };
    connect(model_, &QFileSystemModel::rowsInserted, this, revealLater);
    connect(model_, &QFileSystemModel::layoutChanged, this, revealLater);

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmDirectory::okClicked);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(cancel, &QPushButton::clicked, this, &frmDirectory::cancelClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Folder:"), this));
    layout->addWidget(path_);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);

    setCurrentFolder(startFolder);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QString frmDirectory::currentFolder() const {
    return path_->text();
}

void frmDirectory::setCurrentFolder(const QString& folder) {
    path_->setText(folder);
    selectInTree(folder);
}

void frmDirectory::selectInTree(const QString& folder) {
    pending_ = QFileInfo(folder).isDir() ? QFileInfo(folder).absoluteFilePath() : QString();
    reveal();
}

void frmDirectory::reveal() {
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

void frmDirectory::stopRevealing() {
    if (!revealing_)
        pending_.clear();
}

void frmDirectory::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, &frmDirectory::reveal);
}

void frmDirectory::setBackgroundPainter(BackgroundPainter painter) {
    backgroundPainter_ = std::move(painter);
    update();
}

void frmDirectory::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (backgroundPainter_) {
        QPainter painter(this);
        backgroundPainter_(painter, rect());
    }
}

void frmDirectory::okClicked() {
    const ShareFolderDecision decision = ShareFolderChoice::ok(interaction_, currentFolder());
    confirmed_ = decision.confirmed;
    if (decision.close)
        close();
}

void frmDirectory::cancelClicked() {
    const ShareFolderDecision decision = ShareFolderChoice::cancel(interaction_);
    confirmed_ = decision.confirmed;
    if (decision.close)
        close();
}

void frmDirectory::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

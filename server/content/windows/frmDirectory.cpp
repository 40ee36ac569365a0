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
#include <QPushButton>
#include <QScreen>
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

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QDir::rootPath());

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("dirList"));
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    path_->setText(QDir::toNativeSeparators(model_->filePath(current)));
            });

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
    if (!QFileInfo(folder).isDir())
        return;
    const QModelIndex index = model_->index(QFileInfo(folder).absoluteFilePath());
    if (!index.isValid())
        return;
    tree_->setCurrentIndex(index);
    tree_->expand(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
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

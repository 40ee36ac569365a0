#include "frmSelectFile.h"

#include "ButtonPlace.h"
#include "FolderBrowser.h"
#include "ScreenCentre.h"
#include "ShareFolderManagement.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

frmSelectFile::frmSelectFile(UserInteraction& ui, const ShareLocation& share, SiteContent& site,
                             const QString& startFolder, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui_(ui), share_(share), site_(site) {
    setObjectName(QStringLiteral("frmSelectFile"));
    setWindowTitle(QStringLiteral("Add file to File List"));
    setFixedSize(twipsSize(5895, 3615));

    // The drive list at 240, 240 and the tree at 240, 840 to 2730.
    browser_ = new FolderBrowser(FolderBrowser::Drives::Readable, this);
    browser_->setGeometry(twipsRect(240, 240, 2055, 2730 - 240));
    browser_->setGap(twips(840 - 240) - browser_->driveList()->sizeHint().height());
    connect(browser_, &FolderBrowser::folderChanged, this, &frmSelectFile::listFiles);

    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("filList"));
    files_->setGeometry(twipsRect(2520, 840, 3135, 1845));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    placeButton(ok, twipsRect(3600, 2880, 975, 375));
    connect(ok, &QPushButton::clicked, this, &frmSelectFile::okClicked);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    placeButton(cancel, twipsRect(4680, 2880, 975, 375));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::install(this, ok, cancel);

    setCurrentFolder(startFolder);
    FitWindowToFont(this);
    placeAtScreenCentre(this);
}

QString frmSelectFile::currentFolder() const {
    return browser_->folder();
}

void frmSelectFile::setCurrentFolder(const QString& folder) {
    browser_->showFolder(folder);
    listFiles();
}

void frmSelectFile::listFiles() {
    files_->clear();
    files_->addItems(
        QDir(browser_->folder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void frmSelectFile::okClicked() {
    const QListWidgetItem* item = files_->currentItem();
    const QString name = item && item->isSelected() ? item->text() : QString();
    if (AddFileToShare(ui_, share_, site_, browser_->folder(), name))
        close();
}

void frmSelectFile::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

#include "frmDirectory.h"

#include "ButtonPlace.h"
#include "FolderBrowser.h"
#include "ScreenCentre.h"
#include "ShareFolderChoice.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>

frmDirectory::frmDirectory(UserInteraction& interaction, const QString& startFolder,
                           QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      interaction_(interaction) {
    setObjectName(QStringLiteral("frmDirectory"));
    setWindowTitle(QStringLiteral("Select the Share folder"));
    setFixedSize(twipsSize(2655, 3495));

    // The drive list at 360, 240 and the tree at 360, 840 to 2505.
    browser_ = new FolderBrowser(FolderBrowser::Drives::Readable, this);
    browser_->setGeometry(twipsRect(360, 240, 1935, 2505 - 240));
    browser_->setGap(twips(840 - 240) - browser_->driveList()->sizeHint().height());

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    placeButton(ok, twipsRect(360, 2760, 855, 375));
    connect(ok, &QPushButton::clicked, this, &frmDirectory::okClicked);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    placeButton(cancel, twipsRect(1440, 2760, 855, 375));
    connect(cancel, &QPushButton::clicked, this, &frmDirectory::cancelClicked);
    WindowKeys::install(this, ok, cancel);

    setCurrentFolder(startFolder);
    FitWindowToFont(this);
    placeAtScreenCentre(this);
}

QString frmDirectory::currentFolder() const {
    return browser_->folder();
}

void frmDirectory::setCurrentFolder(const QString& folder) {
    browser_->showFolder(folder);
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

/*
 * Shows the licence and share-folder windows without blocking, each wearing the program's skins.
 * Each call then waits in a local event loop until the window's closed signal quits that loop. The
 * caller gets its answer only after the window has gone.
 */
#include "WidgetStartupWindows.h"

#include "SkinPainter.h"
#include "frmDirectory.h"
#include "frmEula.h"

#include <QEventLoop>

WidgetStartupWindows::WidgetStartupWindows(UserInteraction& interaction, QString startFolder,
                                           SkinTextures& textures)
    : interaction_(interaction), startFolder_(std::move(startFolder)), textures_(textures) {}

bool WidgetStartupWindows::showLicence(const QString& agreementText) {
    frmEula window;
    WearSkins(&window, textures_);
    window.setAgreementText(agreementText);
    // Stays false unless the closed signal reports a decline, so true means the licence was
    // accepted.
    bool declined = false;
    QEventLoop wait;
    QObject::connect(&window, &frmEula::closed, &wait, [&](bool wasDeclined) {
        declined = wasDeclined;
        wait.quit();
    });
    window.show();
    wait.exec();
    return !declined;
}

std::optional<QString> WidgetStartupWindows::chooseShareFolder() {
    frmDirectory dialog(interaction_, startFolder_);
    WearSkins(&dialog, textures_);
    QEventLoop wait;
    QObject::connect(&dialog, &frmDirectory::closed, &wait, &QEventLoop::quit);
    dialog.show();
    wait.exec();
    // A confirmed folder becomes where the next dialog opens; a cancelled dialog leaves the start
    // folder as it was.
    if (dialog.confirmedFolder())
        startFolder_ = *dialog.confirmedFolder();
    return dialog.confirmedFolder();
}

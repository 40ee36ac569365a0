#include "MainTray.h"

#include "ShowOnce.h"

#include <QCursor>
#include <QMenu>
#include <QWidget>

MainTray::MainTray(QWidget* window, QMenu* trayMenu, const QIcon& icon, QObject* parent)
    : QObject(parent), window_(window), menu_(trayMenu), icon_(icon) {
    icon_.setObjectName(QStringLiteral("trayIcon"));
    connect(&icon_, &QSystemTrayIcon::activated, this, &MainTray::activated);
}

void MainTray::setToolTip(const QString& tip) {
    icon_.setToolTip(tip);
}

void MainTray::add() {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        icon_.show();
}

void MainTray::remove() {
    icon_.hide();
}

bool MainTray::shown() const {
    return icon_.isVisible();
}

void MainTray::activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // Hidden and shown again, so that a window already visible comes to the front too.
        window_->hide();
        BringToFront(window_);
        break;
    case QSystemTrayIcon::Context:
        if (menu_)
            menu_->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

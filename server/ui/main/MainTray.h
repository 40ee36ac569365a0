#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

// The main window's icon in the desktop's notification area. A left click brings the window
// back in front; a right click opens the tray menu (Quit). On a desktop without a notification
// area the icon is simply not shown, and shown() says so, so that the window is never hidden
// where nothing could bring it back.
class MainTray : public QObject {
    Q_OBJECT
public:
    MainTray(QWidget* window, QMenu* trayMenu, const QIcon& icon, QObject* parent = nullptr);

    void setToolTip(const QString& tip);
    // Puts the icon into the notification area, when the desktop has one.
    void add();
    void remove();
    bool shown() const;

    QSystemTrayIcon& icon() { return icon_; }

private:
    void activated(QSystemTrayIcon::ActivationReason reason);

    QWidget* window_;
    QPointer<QMenu> menu_;
    QSystemTrayIcon icon_;
};

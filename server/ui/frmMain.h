#pragma once

#include "core/ActivitySink.h"

#include <QMainWindow>

class ActivityPane;
class QLabel;
class QListWidget;
class QMenu;
class ServerEngine;

// The server's main window: the activity pane, the share folder and address, the counters,
// the shared-file list and the menus. It only displays the engine and forwards commands.
class frmMain : public QMainWindow, public ActivitySink {
    Q_OBJECT
public:
    explicit frmMain(ServerEngine& engine, QWidget* parent = nullptr);

    ServerEngine& engine() { return engine_; }

    // The "Server Activity" pane: each piece goes at the end, in its colour.
    void appendActivity(const QString& text, const QColor& colour) override;

    // Tooltip of the tray icon.
    QString trayTip() const { return trayTip_; }
    void setTrayTip(const QString& tip) { trayTip_ = tip; }

    // Left edge at half the screen width, top edge at half the screen height.
    void placeAtHalfScreen();

signals:
    // The window is closing (close box or File > Quit): the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QLabel* addLabel(const char* name, const QString& text, const QRect& place);
    QLabel* addValue(const char* name, const QLabel* caption, int left, int top,
                     const QString& tip);
    static void setSizedText(QLabel* label, const QString& text);
    void showCounters();
    void sizeCounters();

    ServerEngine& engine_;
    QString trayTip_;
    ActivityPane* activity_ = nullptr;
    bool countersToSize_ = false;
    QListWidget* fileList_ = nullptr;
    QLabel* shareFolder_ = nullptr;
    QLabel* localIP_ = nullptr;
    QLabel* hits_ = nullptr;
    QLabel* downloads_ = nullptr;
    QLabel* uploads_ = nullptr;
};

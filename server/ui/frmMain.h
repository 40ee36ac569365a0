#pragma once

#include "ActivitySink.h"
#include "MainMenus.h"
#include "MainWindowPanels.h"
#include "ShareFolderWindows.h"

#include <QMainWindow>

class ActivityPane;
class ClickableImage;
class MainClientArea;
class MainTray;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class ServerCounters;
class ServerEngine;

// The server's main window: the activity pane, the share folder and address, the counters,
// the shared-file list, the menus and the tray icon. It only displays the engine and forwards
// commands; the panels beyond its design size come and go with their toggles and the mouse.
// It defines every menu in one place; the program gives the entries of other windows' parts
// their work through menus() and the shared-file list's controls.
class frmMain : public QMainWindow, public ActivitySink {
    Q_OBJECT
public:
    explicit frmMain(ServerEngine& engine, QWidget* parent = nullptr);
    ~frmMain() override;

    ServerEngine& engine() { return engine_; }

    // The "Server Activity" pane: each piece goes at the end, in its colour.
    void appendActivity(const QString& text, ActivityColour colour) override;

    // Tooltip of the tray icon.
    QString trayTip() const { return trayTip_; }
    void setTrayTip(const QString& tip);
    MainTray& tray() { return *tray_; }

    // Left edge at half the screen width, top edge at half the screen height.
    void placeAtHalfScreen();

    void switchOnFileList();
    void switchOnToolbar();
    void addTrayIcon();

    const MainWindowPanels& panels() const { return panels_; }

    // The menu entries other parts of the program fill or give their work.
    const MainMenus& menus() const { return menus_; }
    // The shared-file list and its "Add" and "Delete" buttons.
    SharedFileControls sharedFiles() const { return {fileList_, addFile_, deleteFile_}; }

signals:
    // The window is closing (close box or Quit): the program ends.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* pinToggle(QMenu* pin, const char* name, const QString& text, const char* setting,
                       void (MainWindowPanels::*toggle)(bool));
    QLabel* addLabel(const char* name, const QString& text, const QRect& place);
    QLabel* addValue(const char* name, const QLabel* caption, int left, int top,
                     const QString& tip);
    QPushButton* addButton(const char* name, const QString& text, const QRect& place,
                           const QString& tip);
    // One counter of the strip: its reset picture, caption and value.
    QLabel* addCounter(const char* image, const QString& picture, int imageLeft,
                       const QString& imageTip, const char* captionName, const QString& captionText,
                       const QRect& captionPlace, const char* valueName, int valueLeft,
                       const QString& valueTip, void (ServerCounters::*reset)(qint64));
    ClickableImage* addImage(const char* name, const QString& picture, int left, int top,
                             const QString& tip);
    void setSizedText(QLabel* label, const QString& text);
    void showCounters();
    void sizeCounters();
    QList<int> counterWidths() const;
    void mouseMoved(const QPoint& position);
    void applyPanels();
    void minimizeToTray();
    void showAbout();

    ServerEngine& engine_;
    MainMenus menus_;
    QString trayTip_;
    MainWindowPanels panels_;
    MainClientArea* client_ = nullptr;
    ActivityPane* activity_ = nullptr;
    bool countersToSize_ = false;
    QListWidget* fileList_ = nullptr;
    QPushButton* addFile_ = nullptr;
    QPushButton* deleteFile_ = nullptr;
    QLabel* shareFolder_ = nullptr;
    QLabel* localIP_ = nullptr;
    QLabel* hits_ = nullptr;
    QLabel* downloads_ = nullptr;
    QLabel* uploads_ = nullptr;
    ClickableImage* minimize_ = nullptr;
    QList<std::pair<QWidget*, int>> strip_; // the strip's controls in order, at their design left
    QAction* fileListToggle_ = nullptr;
    QAction* toolbarToggle_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    MainTray* tray_ = nullptr;
};

#pragma once

#include "core/ActivitySink.h"

#include <QMainWindow>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class ServerEngine;

// The server's main window: the activity pane, the share folder and address, the counters,
// the shared-file list and the menus. It only displays the engine and forwards commands.
class frmMain : public QMainWindow, public ActivitySink {
    Q_OBJECT
public:
    // Entries the activity pane keeps; older ones are dropped.
    static constexpr int PaneEntryLimit = 10000;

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
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    QLabel* addLabel(const char* name, const QString& text, const QRect& place);
    QLabel* addValue(const char* name, const QLabel* caption, int left, int top,
                     const QString& tip);
    static void setSizedText(QLabel* label, const QString& text);
    void showCounters();
    void sizeCounters();
    void layOutPane();

    ServerEngine& engine_;
    QString trayTip_;
    QPlainTextEdit* activity_ = nullptr;
    QTextCursor paneCursor_; // open edit block of the entries not yet laid out
    bool paneEditOpen_ = false;
    QTimer paneLayout_;
    QTextCharFormat paneFormat_; // of the last piece
    bool countersToSize_ = false;
    QListWidget* fileList_ = nullptr;
    QLabel* shareFolder_ = nullptr;
    QLabel* localIP_ = nullptr;
    QLabel* hits_ = nullptr;
    QLabel* downloads_ = nullptr;
    QLabel* uploads_ = nullptr;
};

#pragma once

// The "Hit Counter" submenu of the main window's Settings menu. Each item calls the plain
// hit counter code; the check marks show its state.
//
//   new HitCounterMenu(settingsMenu, engine);   // owned by the menu

#include <QObject>

class HitCounter;
class QAction;
class QMenu;
class ServerEngine;

class HitCounterMenu : public QObject {
    Q_OBJECT
public:
    // Adds the submenu "Hit Counter" (mHitCounter) to the menu, before `before` when given.
    HitCounterMenu(QMenu* settings, ServerEngine& engine, QAction* before = nullptr);

private:
    QAction* addItem(QMenu* menu, const char* name, const char* caption, void (HitCounter::*op)());
    void showState();

    ServerEngine& engine_;
    HitCounter& counter_;
    QMenu* menu_ = nullptr;
};

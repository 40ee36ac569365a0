#pragma once

// The entries of the "Hit Counter" submenu of the main window's Settings menu. Each item calls
// the plain hit counter code; the check marks show its state.
//
//   new HitCounterMenu(hitCounterMenu, counter, interaction);   // owned by the menu

#include <QObject>

class HitCounter;
class QAction;
class QMenu;
class UserInteraction;

class HitCounterMenu : public QObject {
    Q_OBJECT
public:
    // Fills the (empty) submenu "Hit Counter" (mHitCounter).
    HitCounterMenu(QMenu* menu, HitCounter& counter, UserInteraction& interaction);

private:
    QAction* addItem(QMenu* menu, const char* name, const char* caption, void (HitCounter::*op)());
    void showState();

    HitCounter& counter_;
    UserInteraction& interaction_;
    QMenu* menu_ = nullptr;
};

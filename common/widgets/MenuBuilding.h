#pragma once

#include <QAction>
#include <QMenu>

// Menus and items as every window builds them: the object name is the control's name, and a
// submenu's own entry is named after it with "Action", so tests and tools find them by name.
inline QMenu* NewMenu(QWidget* owner, const char* name, const QString& title) {
    auto* menu = new QMenu(title, owner);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    return menu;
}

inline QAction* AddMenuItem(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    return action;
}

#include "MenuOrder.h"

#include <QAction>
#include <QMenu>

QAction* firstPresent(QMenu* menu, std::initializer_list<const char*> names) {
    for (const char* name : names)
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
    return nullptr;
}

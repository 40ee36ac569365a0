#include "WindowFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int kButtonGap = 6;
// The least room a grown window leaves beside and below its controls.
constexpr int kMargin = 6;

bool fixedSize(const QWidget* widget) {
    return widget->minimumSize() == widget->maximumSize();
}

QList<QWidget*> controlsOf(QWidget* client) {
    QList<QWidget*> controls;
    for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->isHidden())
            controls << child;
    return controls;
}

void moveButtonsApart(const QList<QWidget*>& controls) {
    QList<QWidget*> buttons;
    for (QWidget* control : controls)
        if (qobject_cast<QAbstractButton*>(control))
            buttons << control;
    std::sort(buttons.begin(), buttons.end(),
              [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    for (qsizetype i = 0; i < buttons.size(); ++i)
        for (qsizetype j = i + 1; j < buttons.size(); ++j)
            if (buttons[i]->geometry().intersects(buttons[j]->geometry()))
                buttons[j]->move(buttons[i]->geometry().right() + 1 + kButtonGap, buttons[j]->y());
}
} // namespace

int TitleBarWidth(const QWidget* window) {
    // The window manager draws the title, commonly in the bold application font, beside the
    // window's icon and buttons, with some room beside them (six title bars' heights in all).
    QFont font = QApplication::font();
    font.setBold(true);
    const int buttons = 6 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + buttons;
}

void FitWindowToFont(QWidget* client) {
    const QList<QWidget*> controls = controlsOf(client);
    if (controls.isEmpty())
        return;
    moveButtonsApart(controls);

    int right = 0;
    int bottom = 0;
    for (const QWidget* control : controls) {
        right = std::max(right, control->geometry().right() + 1);
        bottom = std::max(bottom, control->geometry().bottom() + 1);
    }
    // A main window's client area spans its whole width.
    QWidget* window = client->window();
    const QSize needed(std::max({client->width(), right + kMargin, TitleBarWidth(window)}),
                       std::max(client->height(), bottom + kMargin));
    if (needed == client->size())
        return;
    if (fixedSize(client))
        client->setFixedSize(needed);
    else
        client->resize(needed);
    if (client != window && fixedSize(window)) {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->adjustSize();
        window->setFixedSize(window->sizeHint());
    }
}

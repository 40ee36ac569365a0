#include "WindowKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {
bool pressable(const QAbstractButton* button) {
    return button && button->isVisible() && button->isEnabled();
}
} // namespace

void WindowKeys::install(QWidget* window, QAbstractButton* defaultButton,
                         QAbstractButton* cancelButton) {
    window->installEventFilter(new WindowKeys(window, defaultButton, cancelButton));
}

WindowKeys::WindowKeys(QWidget* window, QAbstractButton* defaultButton,
                       QAbstractButton* cancelButton)
    : QObject(window), window_(window), default_(defaultButton), cancel_(cancelButton) {
    setObjectName(QStringLiteral("windowKeys"));
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        if (pressable(cancel_))
            cancel_->click();
        else
            window_->close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A push button with the focus is the one meant, as in a dialog box (a check box with
        // the focus is no command).
        auto* focused = qobject_cast<QPushButton*>(window_->focusWidget());
        QAbstractButton* target = pressable(focused) ? focused : default_.data();
        if (!pressable(target))
            return false;
        target->click();
        return true;
    }
    default:
        return false;
    }
}

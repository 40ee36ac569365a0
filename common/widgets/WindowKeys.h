#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Escape and Enter as a dialog box has them, for windows that are plain widgets: Escape presses
// the window's Cancel button, or closes the window when it has none; Enter (Return or the keypad's)
// presses the push button that has the focus, or else the default button, when the window has one.
// Only keys no control of the window took reach it: a list or an entry field still gets its own.
//
//   WindowKeys::install(this, ok, cancel);      // a box with Ok and Cancel
//   WindowKeys::install(this);                  // a window with a close button only
class WindowKeys : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* window, QAbstractButton* defaultButton = nullptr,
                        QAbstractButton* cancelButton = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowKeys(QWidget* window, QAbstractButton* defaultButton, QAbstractButton* cancelButton);

    QWidget* window_;
    QPointer<QAbstractButton> default_;
    QPointer<QAbstractButton> cancel_;
};

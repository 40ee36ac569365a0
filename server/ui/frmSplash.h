#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The splash window: the product picture with the build text, above every other window.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    // picturePath: the splash picture of the program folder; a missing picture leaves the
    // window white.
    explicit frmSplash(const QString& picturePath, QWidget* parent = nullptr);

    // Sets the build text, e.g. "Build 1.0.99".
    void load(const QString& buildText);

    // Shows a freshly loaded splash for the given time while the event loop keeps running.
    static void showFor(const QString& picturePath, int seconds);
    // Shows a freshly loaded splash that closes itself after the given time; returns at once.
    static frmSplash* showWithoutWaiting(const QString& picturePath, int seconds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QLabel* build_ = nullptr;
};

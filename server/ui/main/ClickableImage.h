#pragma once

#include <QLabel>

// A picture that answers a click, as the counter resets and "Click To Minimize" do. Mouse
// movement over it passes on to the window underneath. Keyboard and screen readers use it as a
// button: Tab reaches it, Space or Enter presses it, and its accessible name is its tooltip.
class ClickableImage : public QLabel {
    Q_OBJECT
public:
    explicit ClickableImage(QWidget* parent = nullptr);

    // What a click does; also the press action a screen reader offers.
    void press() { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

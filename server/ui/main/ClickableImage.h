#pragma once

#include <QLabel>

// A picture that answers a click, as the counter resets and "Click To Minimize" do. Mouse
// movement over it passes on to the window underneath.
class ClickableImage : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

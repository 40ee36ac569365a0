#pragma once

#include <QWidget>

// The main window's client area: black, painted by the skins under the controls, and telling
// where the mouse moves over it (also over its picture and label controls, which let the
// movement through).
class MainClientArea : public QWidget {
    Q_OBJECT
public:
    explicit MainClientArea(QWidget* parent = nullptr);

signals:
    void mouseMoved(const QPoint& position);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
};

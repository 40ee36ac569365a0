#pragma once

#include "content/windows/BackgroundHook.h"

#include <QWidget>

// The main window's client area: black, painted by the skins under the controls, and telling
// where the mouse moves over it (also over its picture and label controls, which let the
// movement through).
class MainClientArea : public QWidget {
    Q_OBJECT
public:
    explicit MainClientArea(QWidget* parent = nullptr);
    void setBackgroundPainter(BackgroundPainter painter);

signals:
    void mouseMoved(const QPoint& position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    BackgroundPainter backgroundPainter_;
};

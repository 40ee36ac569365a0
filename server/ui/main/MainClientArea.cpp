#include "MainClientArea.h"

#include <QMouseEvent>

MainClientArea::MainClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("client"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setMouseTracking(true);
}

void MainClientArea::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

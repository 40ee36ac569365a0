#include "MainClientArea.h"

#include <QMouseEvent>
#include <QPainter>

MainClientArea::MainClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("client"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setMouseTracking(true);
}

void MainClientArea::setBackgroundPainter(BackgroundPainter painter) {
    backgroundPainter_ = std::move(painter);
    update();
}

void MainClientArea::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (backgroundPainter_) {
        QPainter painter(this);
        backgroundPainter_(painter, rect());
    }
}

void MainClientArea::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

#include "frmSplash.h"

#include "ProgramVersion.h"
#include "ScreenCentre.h"
#include "Twips.h"
#include "Waits.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

frmSplash::frmSplash(const QString& picturePath, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(picturePath) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tavlo WebServer"));
    setFixedSize(twipsSize(4530, 3990));

    build_ = new QLabel(QStringLiteral("Build"), this);
    build_->setObjectName(QStringLiteral("Label2"));
    build_->move(twips(120), twips(120));
    QFont font(QStringLiteral("Dolphin"));
    font.setPointSize(12);
    font.setBold(true);
    build_->setFont(font);
    QPalette palette = build_->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    build_->setPalette(palette);
    build_->setAttribute(Qt::WA_TranslucentBackground);
    build_->adjustSize();

    placeAtScreenCentre(this);
    load(ProgramVersion::buildText());
}

void frmSplash::load(const QString& buildText) {
    build_->setText(buildText);
    build_->adjustSize();
}

void frmSplash::showFor(const QString& picturePath, int seconds) {
    frmSplash splash(picturePath);
    splash.show();
    WaitSeconds(seconds);
    splash.close();
}

frmSplash* frmSplash::showWithoutWaiting(const QString& picturePath, int seconds) {
    auto* splash = new frmSplash(picturePath);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // A coarse timer may fire 5% early; the splash stands its full time.
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, splash, &QWidget::close);
    return splash;
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawPixmap(0, 0, picture_);
}

#include "frmEula.h"

#include "Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

frmEula::frmEula(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmEula"));
    setWindowTitle(QStringLiteral("End User License Agreement"));
    setFixedSize(twipsSize(4815, 3195));

    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("RichTextBox1"));
    text_->setGeometry(twipsRect(120, 120, 4575, 2535));
    text_->setReadOnly(true);

    auto* accept = new QPushButton(QStringLiteral("Accept"), this);
    accept->setObjectName(QStringLiteral("Command1"));
    accept->setGeometry(twipsRect(2880, 2760, 855, 375));
    accept->setDefault(true);
    connect(accept, &QPushButton::clicked, this, &QWidget::close);

    auto* decline = new QPushButton(QStringLiteral("Decline"), this);
    decline->setObjectName(QStringLiteral("Command2"));
    decline->setGeometry(twipsRect(3840, 2760, 855, 375));
    connect(decline, &QPushButton::clicked, this, [this] {
        declined_ = true;
        close();
    });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmEula::setAgreementText(const QString& text) {
    text_->setPlainText(text);
}

void frmEula::setBackgroundPainter(BackgroundPainter painter) {
    backgroundPainter_ = std::move(painter);
    update();
}

void frmEula::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (backgroundPainter_) {
        QPainter painter(this);
        backgroundPainter_(painter, rect());
    }
}

void frmEula::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed(declined_);
}

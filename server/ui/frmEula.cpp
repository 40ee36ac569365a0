#include "frmEula.h"

#include "ButtonPlace.h"
#include "ScreenCentre.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QCloseEvent>
#include <QPushButton>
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
    placeButton(accept, twipsRect(2880, 2760, 855, 375));
    accept->setDefault(true);
    connect(accept, &QPushButton::clicked, this, &QWidget::close);

    auto* decline = new QPushButton(QStringLiteral("Decline"), this);
    decline->setObjectName(QStringLiteral("Command2"));
    placeButton(decline, twipsRect(3840, 2760, 855, 375));
    connect(decline, &QPushButton::clicked, this, [this] {
        declined_ = true;
        close();
    });

    // Escape is the close box, which the agreement takes as "Accept".
    WindowKeys::install(this, accept);
    FitWindowToFont(this);
    placeAtScreenCentre(this);
}

void frmEula::setAgreementText(const QString& text) {
    text_->setPlainText(text);
}

void frmEula::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed(declined_);
}

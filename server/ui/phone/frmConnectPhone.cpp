#include "frmConnectPhone.h"

#include "PhoneAddress.h"
#include "QrCodeImage.h"
#include "ScreenCentre.h"
#include "ServerEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// About this many pixels a side, whatever the code's size: whole pixels per module keep it sharp.
constexpr int codeSide = 232;

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// A QR code and the text it holds under it, in one column.
QWidget* codeColumn(const char* name, const QString& caption, QLabel** code, QLabel** text,
                    QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(captionLabel(caption, column));
    *code = new QLabel(column);
    (*code)->setObjectName(QLatin1String(name) + QStringLiteral("Code"));
    (*code)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(*code);
    *text = new QLabel(column);
    (*text)->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    (*text)->setAlignment(Qt::AlignHCenter);
    (*text)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(*text);
    layout->addStretch(); // codes of different sizes keep their captions on one line
    return column;
}

void showCode(QLabel* code, QLabel* text, const QString& url) {
    const QImage modules = QrCodeImage(url.toUtf8(), 1);
    const int moduleSize = modules.isNull() ? 1 : std::max(2, codeSide / modules.width());
    code->setPixmap(QPixmap::fromImage(QrCodeImage(url.toUtf8(), moduleSize)));
    code->setAccessibleName(QStringLiteral("QR code of ") + url);
    text->setText(url);
}
} // namespace

frmConnectPhone::frmConnectPhone(ServerEngine& engine, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      engine_(engine) {
    setObjectName(QStringLiteral("frmConnectPhone"));
    setWindowTitle(QLatin1String(ConnectPhoneTexts::Title));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window fits what it shows
    auto* codes = new QHBoxLayout;
    codes->setSpacing(24);
    codes->addWidget(
        codeColumn("site", QLatin1String(ConnectPhoneTexts::Site), &siteCode_, &siteText_, this), 0,
        Qt::AlignTop);
    upload_ = codeColumn("upload", QLatin1String(ConnectPhoneTexts::Upload), &uploadCode_,
                         &uploadText_, this);
    codes->addWidget(upload_, 0, Qt::AlignTop);
    layout->addLayout(codes);
    uploadOff_ = new QLabel(QLatin1String(ConnectPhoneTexts::UploadOff), this);
    uploadOff_->setObjectName(QStringLiteral("uploadOff"));
    uploadOff_->setAlignment(Qt::AlignHCenter);
    uploadOff_->setWordWrap(true);
    layout->addWidget(uploadOff_);

    connect(&engine_, &ServerEngine::localIPChanged, this, &frmConnectPhone::refresh);
    connect(&engine_, &ServerEngine::uploadingAllowedChanged, this, &frmConnectPhone::refresh);
    refresh();
    adjustSize();
    placeAtScreenCentre(this);
}

QString frmConnectPhone::address() const {
    quint16 port = engine_.listener().localPort();
    if (port == 0)
        port = quint16(engine_.settings().value(QStringLiteral("Port")).toUInt());
    return PhoneUrl(engine_.localIP(), port, MachineAddresses());
}

void frmConnectPhone::refresh() {
    const QString url = address();
    showCode(siteCode_, siteText_, url);
    const bool uploading = engine_.uploadingAllowed();
    if (uploading)
        showCode(uploadCode_, uploadText_, url + QStringLiteral("upload.htm"));
    upload_->setVisible(uploading);
    uploadOff_->setVisible(!uploading);
}

#include "frmConnectPhone.h"

#include "MenuGuard.h"
#include "PhoneAddress.h"
#include "QrCodeImage.h"
#include "ScreenCentre.h"
#include "ServerEngine.h"
#include "SetIPAddress.h"
#include "WindowKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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

frmConnectPhone::frmConnectPhone(ServerEngine& engine, SiteContent& site, QWidget* parent,
                                 AddressSource machine)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      engine_(engine), site_(site),
      machine_(machine ? std::move(machine) : AddressSource(MachineAddresses)) {
    setObjectName(QStringLiteral("frmConnectPhone"));
    setWindowTitle(QLatin1String(ConnectPhoneTexts::Title));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window fits what it shows
    // Above the codes: a phone given a loopback address finds nothing behind the links.
    adviceText_ = new QLabel(this);
    adviceText_->setObjectName(QStringLiteral("adviceText"));
    adviceText_->setWordWrap(true);
    adviceText_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(adviceText_);
    adviceButton_ = new QPushButton(this);
    adviceButton_->setObjectName(QStringLiteral("adviceButton"));
    layout->addWidget(adviceButton_, 0, Qt::AlignHCenter);
    connect(adviceButton_, &QPushButton::clicked, this, &frmConnectPhone::useAdvisedAddress);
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

    connect(&engine_.share(), &ShareLocation::localIPChanged, this, &frmConnectPhone::refresh);
    connect(&engine_.uploadPolicy(), &UploadPolicy::uploadingAllowedChanged, this,
            &frmConnectPhone::refresh);
    WindowKeys::install(this);
    refresh();
    adjustSize();
    placeAtScreenCentre(this);
}

namespace {
quint16 listeningPort(ServerEngine& engine) {
    const quint16 port = engine.listener().localPort();
    return port != 0 ? port : quint16(engine.settings().value(QStringLiteral("Port")).toUInt());
}
} // namespace

QString frmConnectPhone::address() const {
    return PhoneUrl(engine_.share().localIP(), listeningPort(engine_), machine_());
}

void frmConnectPhone::useAdvisedAddress() {
    const QString chosen = advised_;
    if (chosen.isEmpty())
        return;
    // The menu item's own path and failure text: the pages are rebuilt with the address.
    RunMenuItem(engine_.interaction(), "mIPAddress", [&] {
        ApplyIPAddress(engine_.interaction(), engine_.share(), engine_.settings(), site_, chosen);
    });
}

void frmConnectPhone::refresh() {
    const std::optional<PhoneAddressAdvice> advice =
        AdvisePhoneAddress(engine_.share().localIP(), listeningPort(engine_), machine_());
    advised_ = advice ? advice->address : QString();
    if (advice) {
        adviceText_->setText(PhoneAdviceText(engine_.share().localIP(), *advice));
        adviceButton_->setText(QLatin1String(ConnectPhoneTexts::UseAddress) + advice->address);
    }
    adviceText_->setVisible(advice.has_value());
    adviceButton_->setVisible(advice.has_value());
    const QString url = address();
    showCode(siteCode_, siteText_, url);
    const bool uploading = engine_.uploadPolicy().uploadingAllowed();
    if (uploading)
        showCode(uploadCode_, uploadText_, url + QStringLiteral("upload.htm"));
    upload_->setVisible(uploading);
    uploadOff_->setVisible(!uploading);
}

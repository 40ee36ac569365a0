#include "frmHideFileTypes.h"

#include "MenuGuard.h"
#include "ScreenCentre.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kBoxLeft = 240;
constexpr int kBoxWidth = 1800;
constexpr int kBoxHeight = 255;
constexpr int kFirstBoxTop = 480;
constexpr int kWindowWidth = 2655;
} // namespace

frmHideFileTypes::frmHideFileTypes(UserInteraction& ui, const ShareLocation& share,
                                   SiteContent& site, const ProgramFolders& folders,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui_(ui), site_(site), folders_(folders), choice_(HiddenTypesChoice::load(share, site)) {
    setObjectName(QStringLiteral("frmHideFileTypes"));
    setWindowTitle(QStringLiteral("Hide/Unhide File Types"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* label = new QLabel(QStringLiteral("Hide Files Types:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(twipsRect(240, 120, 1575, 255));

    int top = kFirstBoxTop;
    for (qsizetype i = 0; i < choice_.captions.size(); ++i) {
        auto* box = new QCheckBox(choice_.captions[i], this);
        box->setObjectName(QStringLiteral("Check1"));
        box->setToolTip(QStringLiteral("Check to hide file type."));
        box->setGeometry(twipsRect(kBoxLeft, top, kBoxWidth, kBoxHeight));
        box->setChecked(choice_.checked[i]);
        boxes_ << box;
        top += kBoxHeight;
    }

    const int buttonTop = top + 100;
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(twipsRect(600, buttonTop, 855, 375));
    connect(ok, &QPushButton::clicked, this, &frmHideFileTypes::okClicked);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setGeometry(twipsRect(1560, buttonTop, 855, 375));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::install(this, ok, cancel);

    setFixedSize(twipsSize(kWindowWidth, buttonTop + 375 + 400));
    FitWindowToFont(this);
    placeAtScreenCentre(this);
}

void frmHideFileTypes::okClicked() {
    for (qsizetype i = 0; i < boxes_.size(); ++i)
        choice_.checked[i] = boxes_[i]->isChecked();
    bool stored = false;
    RunMenuItem(ui_, "Ok", [&] {
        choice_.apply(site_, folders_);
        stored = true;
    });
    if (stored)
        close();
}

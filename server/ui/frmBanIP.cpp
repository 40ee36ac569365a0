#include "frmBanIP.h"

#include "ButtonPlace.h"
#include "ScreenCentre.h"
#include "ServerEngine.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

frmBanIP::frmBanIP(ServerEngine& engine, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      editor_(engine.folders(), engine.interaction(), engine.pool()) {
    setObjectName(QStringLiteral("frmBanIP"));
    setWindowTitle(QStringLiteral("Ban IP Addresses"));
    setFixedSize(twipsSize(2535, 3945));

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setGeometry(twipsRect(120, 120, 2295, 2655));
    list_->setToolTip(
        QStringLiteral("Select an IP to delete from list and hit the 'Delete' key to remove."));
    list_->installEventFilter(this);

    const auto addButton = [this](const char* name, const QString& text, const QRect& place) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        placeButton(button, place);
        return button;
    };
    QPushButton* add = addButton("Command1", QStringLiteral("Add"), twipsRect(720, 2880, 975, 375));
    add->setToolTip(QStringLiteral("Add an item to the Ban list."));
    connect(add, &QPushButton::clicked, this, &frmBanIP::add);
    QPushButton* ok = addButton("Command3", QStringLiteral("Ok"), twipsRect(240, 3480, 975, 375));
    connect(ok, &QPushButton::clicked, this, &frmBanIP::ok);
    QPushButton* cancel =
        addButton("Command4", QStringLiteral("Cancel"), twipsRect(1320, 3480, 975, 375));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    WindowKeys::install(this, ok, cancel);

    showEntries();
    FitWindowToFont(this);
    placeAtScreenCentre(this);
}

void frmBanIP::showEntries() {
    list_->clear();
    list_->addItems(editor_.entries());
}

void frmBanIP::add() {
    if (editor_.add())
        showEntries();
}

void frmBanIP::deleteSelected() {
    // With nothing selected the key does nothing.
    const int row = list_->currentRow();
    if (row < 0 || !list_->item(row)->isSelected())
        return;
    if (editor_.remove(row))
        showEntries();
}

void frmBanIP::ok() {
    // When the list could not be saved the window stays open with the edits.
    if (editor_.ok())
        close();
}

bool frmBanIP::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

#pragma once

#include "BanListEditor.h"

#include <QWidget>

class QListWidget;
class ServerEngine;

// "Ban IP Addresses": the entries of banlist.dat with "Add", the Delete key, "Ok" and
// "Cancel". The editing rules are BanListEditor; this window only shows them. Opening it loads
// the file (and may throw when it can be neither read nor created).
class frmBanIP : public QWidget {
    Q_OBJECT
public:
    frmBanIP(ServerEngine& engine, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showEntries();
    void add();
    void deleteSelected();
    void ok();

    BanListEditor editor_;
    QListWidget* list_ = nullptr;
};

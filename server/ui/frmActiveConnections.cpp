#include "frmActiveConnections.h"

#include "ActiveConnections.h"
#include "ButtonPlace.h"
#include "ConnectionPool.h"
#include "ScreenCentre.h"
#include "Twips.h"
#include "WindowFit.h"
#include "WindowKeys.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {
constexpr int kBytesSentColumn = 5;
} // namespace

frmActiveConnections::frmActiveConnections(ActiveConnections& connections, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      connections_(connections) {
    setObjectName(QStringLiteral("frmActiveConnections"));
    setWindowTitle(QStringLiteral("Active Connections"));
    setFixedSize(twipsSize(8055, 4005));

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("ListView1"));
    table_->setGeometry(twipsRect(120, 120, 7815, 3375));
    table_->setRootIsDecorated(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setHeaderLabels({QStringLiteral("Socket"), QStringLiteral("State"),
                             QStringLiteral("IP Address"), QStringLiteral("Remote Port"),
                             QStringLiteral("Bytes Received"), QStringLiteral("Bytes Sent")});
    table_->setColumnWidth(0, twips(700));
    table_->setColumnWidth(1, twips(1000));
    fitColumns();

    closeSocket_ = new QPushButton(QStringLiteral("Close Socket"), this);
    closeSocket_->setObjectName(QStringLiteral("Command1"));
    placeButton(closeSocket_, twipsRect(120, 3600, 1095, 375));
    connect(closeSocket_, &QPushButton::clicked, this, &frmActiveConnections::closeSelectedSocket);

    WindowKeys::install(this);
    FitWindowToFont(this);

    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &frmActiveConnections::onTimer);

    placeAtScreenCentre(this);
}

void frmActiveConnections::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (timer_.isActive())
        return; // shown again after being brought forward
    buildRows();
    // While the timer runs, the pool's progress bookkeeping writes into "Bytes Sent".
    if (ConnectionPool* pool = connections_.pool())
        progress_ = connect(pool, &ConnectionPool::bytesSentChanged, this,
                            &frmActiveConnections::showBytesSent);
    timer_.start();
}

void frmActiveConnections::closeEvent(QCloseEvent* event) {
    timer_.stop();
    disconnect(progress_);
    QWidget::closeEvent(event);
}

void frmActiveConnections::onTimer() {
    if (connections_.tick())
        buildRows();
}

void frmActiveConnections::buildRows() {
    table_->clear();
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : connections_.buildRows())
        items.append(new QTreeWidgetItem(row));
    table_->addTopLevelItems(items);
    fitColumns();
}

void frmActiveConnections::fitColumns() {
    // A column never cuts its heading or a state such as "Connected": it grows to them (the
    // last one takes the rest of the table's width).
    QHeaderView* header = table_->header();
    for (int column = 0; column + 1 < table_->columnCount(); ++column) {
        const int needed =
            std::max(static_cast<const QAbstractItemView*>(table_)->sizeHintForColumn(column),
                     header->sectionSizeHint(column));
        if (needed > header->sectionSize(column))
            header->resizeSection(column, needed);
    }
}

void frmActiveConnections::showBytesSent(int index, qint64 total) {
    if (QTreeWidgetItem* row = table_->topLevelItem(index - 1); row && index >= 1)
        row->setText(kBytesSentColumn, QString::number(total));
}

void frmActiveConnections::closeSelectedSocket() {
    // After a rebuild nothing is selected: the click is ignored.
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty())
        return;
    connections_.closeSocket(selected.first()->text(0).toInt());
}

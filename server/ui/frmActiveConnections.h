#pragma once

#include <QTimer>
#include <QWidget>

class ActiveConnections;
class QPushButton;
class QTreeWidget;

// "Active Connections": one row per connection slot with its state, peer and byte counts,
// rebuilt every six or seven seconds while open, and "Close Socket". The table and its rules
// are ActiveConnections; this window only shows them.
class frmActiveConnections : public QWidget {
    Q_OBJECT
public:
    explicit frmActiveConnections(ActiveConnections& connections, QWidget* parent = nullptr);

    // One tick of the one-second timer (also for tests, which need not wait for it).
    void onTimer();
    bool timerRunning() const { return timer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildRows();
    void fitColumns();
    void showBytesSent(int index, qint64 total);
    void closeSelectedSocket();

    ActiveConnections& connections_;
    QTreeWidget* table_ = nullptr;
    QPushButton* closeSocket_ = nullptr;
    QTimer timer_;
    QMetaObject::Connection progress_;
};

#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <deque>

// The outcomes of failed join tests for a short while, so that asking again and again to list
// an address that does not answer costs one test, not one per request. Holds at most
// MaxEntries; the oldest go first.
class RecentTests {
public:
    static constexpr int KeepMs = 10000;
    static constexpr int MaxEntries = 10000;

    RecentTests() { clock_.start(); }

    // Why the address failed a test less than KeepMs ago; empty when it did not.
    QString failure(const QString& address);
    void recordFailure(const QString& address, const QString& reason);

private:
    struct Entry {
        qint64 at = 0;
        QString reason;
    };
    void expire();

    QElapsedTimer clock_;
    QHash<QString, Entry> entries_;
    std::deque<std::pair<qint64, QString>> order_; // (time, address), oldest first
};

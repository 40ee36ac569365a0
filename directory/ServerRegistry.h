#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

// The listed servers, oldest registration first, and how many tests in a row each has failed.
class ServerRegistry : public QObject {
    Q_OBJECT
public:
    // Readers take at most this many servers from one list.
    static constexpr int Capacity = 199;
    // Tests failed in a row that drop a server: one lost answer is not enough.
    static constexpr int FailuresToDrop = 2;

    enum class Added { Added, AlreadyListed, Full };

    explicit ServerRegistry(QObject* parent = nullptr) : QObject(parent) {}

    const QStringList& addresses() const { return addresses_; }
    bool contains(const QString& address) const { return addresses_.contains(address); }
    bool isFull() const { return addresses_.size() >= Capacity; }

    // The list as stored at the last run; no change is reported.
    void restore(const QStringList& addresses);
    Added add(const QString& address);
    bool remove(const QString& address);
    // The outcome of a test of a listed server. True when it dropped the server.
    bool recordTest(const QString& address, bool answered);

signals:
    void changed();

private:
    QStringList addresses_;
    QHash<QString, int> failures_;
};

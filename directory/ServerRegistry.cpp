#include "ServerRegistry.h"

void ServerRegistry::restore(const QStringList& addresses) {
    addresses_ = addresses.mid(0, Capacity);
    failures_.clear();
}

ServerRegistry::Added ServerRegistry::add(const QString& address) {
    if (contains(address))
        return Added::AlreadyListed;
    if (isFull())
        return Added::Full;
    addresses_.append(address);
    emit changed();
    return Added::Added;
}

bool ServerRegistry::remove(const QString& address) {
    if (!addresses_.removeOne(address))
        return false;
    failures_.remove(address);
    emit changed();
    return true;
}

bool ServerRegistry::recordTest(const QString& address, bool answered) {
    if (!contains(address))
        return false; // removed while its test ran
    if (answered) {
        failures_.remove(address);
        return false;
    }
    if (++failures_[address] < FailuresToDrop)
        return false;
    return remove(address);
}

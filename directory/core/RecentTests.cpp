#include "RecentTests.h"

QString RecentTests::failure(const QString& address) {
    expire();
    const auto found = entries_.constFind(address);
    return found == entries_.cend() ? QString() : found->reason;
}

void RecentTests::recordFailure(const QString& address, const QString& reason) {
    expire();
    const qint64 now = clock_.elapsed();
    entries_.insert(address, {now, reason});
    order_.emplace_back(now, address);
    while (order_.size() > size_t(MaxEntries)) {
        const auto& [at, oldest] = order_.front();
        if (entries_.value(oldest).at == at)
            entries_.remove(oldest);
        order_.pop_front();
    }
}

void RecentTests::expire() {
    const qint64 now = clock_.elapsed();
    while (!order_.empty() && now - order_.front().first >= KeepMs) {
        const auto& [at, address] = order_.front();
        if (entries_.value(address).at == at) // not recorded again since
            entries_.remove(address);
        order_.pop_front();
    }
}

#include "DavLocks.h"

#include <QUuid>

namespace {
// Names are matched without regard to case, as the share's are.
QString MatchName(const QString& name) {
    return name.toUpper();
}

bool namesToken(const QByteArray& ifHeader, const QByteArray& token) {
    return ifHeader.contains(QByteArray('<' + token + '>'));
}
} // namespace

std::optional<DavLock> DavLocks::lock(const QString& name, const QByteArray& owner, int seconds,
                                      qint64 now, Refusal* why) {
    dropExpired(now);
    const QString key = MatchName(name);
    if (locks_.contains(key)) {
        if (why)
            *why = Refusal::Locked;
        return std::nullopt;
    }
    if (locks_.size() >= MaxLocks) {
        if (why)
            *why = Refusal::Full;
        return std::nullopt;
    }
    DavLock lock{name, "opaquelocktoken:" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces),
                 owner, seconds, now + qint64(seconds) * 1000};
    locks_.insert(key, lock);
    return lock;
}

std::optional<DavLock> DavLocks::refresh(const QString& name, const QByteArray& ifHeader,
                                         int seconds, qint64 now) {
    dropExpired(now);
    const auto it = locks_.find(MatchName(name));
    if (it == locks_.end() || !namesToken(ifHeader, it->token))
        return std::nullopt;
    it->seconds = seconds;
    it->expires = now + qint64(seconds) * 1000;
    return *it;
}

bool DavLocks::unlock(const QString& name, const QByteArray& token) {
    const auto it = locks_.find(MatchName(name));
    if (it == locks_.end() || it->token != token)
        return false;
    locks_.erase(it);
    return true;
}

bool DavLocks::allows(const QString& name, const QByteArray& ifHeader, qint64 now) {
    const std::optional<DavLock> lock = lockOn(name, now);
    return !lock || namesToken(ifHeader, lock->token);
}

std::optional<DavLock> DavLocks::lockOn(const QString& name, qint64 now) {
    dropExpired(now);
    const auto it = locks_.constFind(MatchName(name));
    if (it == locks_.constEnd())
        return std::nullopt;
    return *it;
}

void DavLocks::dropExpired(qint64 now) {
    for (auto it = locks_.begin(); it != locks_.end();) {
        if (it->expires <= now)
            it = locks_.erase(it);
        else
            ++it;
    }
}

int DavLockSeconds(const QByteArray& timeoutHeader) {
    const QByteArray first = timeoutHeader.split(',').first().trimmed();
    if (first.toLower().startsWith("second-")) {
        bool ok = false;
        const qint64 seconds = first.mid(7).toLongLong(&ok);
        if (ok && seconds > 0)
            return int(std::min<qint64>(seconds, DavLocks::MaxSeconds));
    }
    if (first.toLower() == "infinite")
        return DavLocks::MaxSeconds;
    return DavLocks::DefaultSeconds;
}

QByteArray DavActiveLock(const DavLock& lock, const QByteArray& href) {
    return "<D:activelock><D:locktype><D:write/></D:locktype>"
           "<D:lockscope><D:exclusive/></D:lockscope><D:depth>0</D:depth>" +
           (lock.owner.isEmpty() ? QByteArray()
                                 : QByteArray("<D:owner>" + lock.owner + "</D:owner>")) +
           "<D:timeout>Second-" + QByteArray::number(lock.seconds) +
           "</D:timeout><D:locktoken><D:href>" + lock.token +
           "</D:href></D:locktoken><D:lockroot><D:href>" + href +
           "</D:href></D:lockroot></D:activelock>";
}

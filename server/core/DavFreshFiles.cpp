#include "DavFreshFiles.h"

#include "DavLocks.h"

bool DavFreshFiles::expired(const Fresh& fresh, qint64 now) {
    const qint64 lifetime = fresh.token.isEmpty() ? GraceMs : qint64(DavLocks::MaxSeconds) * 1000;
    return now - fresh.at > lifetime;
}

void DavFreshFiles::dropExpired(qint64 now) {
    for (auto it = fresh_.begin(); it != fresh_.end();) {
        if (expired(*it, now))
            it = fresh_.erase(it);
        else
            ++it;
    }
}

void DavFreshFiles::created(const QString& name, const QString& address,
                            const QByteArray& lockToken, qint64 now) {
    dropExpired(now);
    if (fresh_.size() >= MaxRemembered)
        return;
    fresh_.insert(name.toUpper(), Fresh{address, lockToken, now});
}

bool DavFreshFiles::takeReplacement(const QString& name, const QString& address,
                                    const QByteArray& heldToken, qint64 now) {
    dropExpired(now);
    const auto it = fresh_.constFind(name.toUpper());
    if (it == fresh_.constEnd())
        return false;
    // The holder of the lock it was made under, while it holds it; or the same address within
    // the grace (a client that locks only after the empty PUT, or locks anew for the bytes).
    // A lock taken meanwhile by anyone is enforced before this: its token came with the PUT.
    const bool underItsLock = !it->token.isEmpty() && it->token == heldToken;
    const bool sameAddress = it->address == address && now - it->at <= GraceMs;
    if (!underItsLock && !sameAddress)
        return false;
    fresh_.erase(it);
    return true;
}

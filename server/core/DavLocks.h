#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The write locks of the mounted share, held in memory: exclusive, on one name each (a name
// not yet in the share may be locked before it is written), each until it is unlocked or its
// timeout passes. A name locked by one client is written only with that lock's token.
//
//   std::optional<DavLock> lock = locks.lock(name, owner, seconds, now);  // nothing: taken
//   if (!locks.allows(name, request.header("If"), now)) answer(423);
//   locks.unlock(name, token);
struct DavLock {
    QString name;       // as the client named it
    QByteArray token;   // "opaquelocktoken:" and a random UUID
    QByteArray owner;   // the client's <owner> content, shown to others
    int seconds = 0;    // the timeout granted
    qint64 expires = 0; // monotonic milliseconds
};

class DavLocks {
public:
    // Most locks held at once: one client cannot make the table grow without end.
    static constexpr int MaxLocks = 1000;
    static constexpr int DefaultSeconds = 600;
    static constexpr int MaxSeconds = 3600;

    enum class Refusal { Locked, Full };
    // A new lock on the name, or why there is none.
    std::optional<DavLock> lock(const QString& name, const QByteArray& owner, int seconds,
                                qint64 now, Refusal* why = nullptr);
    // The name's lock with its timeout started again, when `ifHeader` names its token.
    std::optional<DavLock> refresh(const QString& name, const QByteArray& ifHeader, int seconds,
                                   qint64 now);
    // False when the name holds no lock of that token.
    bool unlock(const QString& name, const QByteArray& token);
    // The name may be written: it is not locked, or `ifHeader` names its lock's token.
    bool allows(const QString& name, const QByteArray& ifHeader, qint64 now);
    std::optional<DavLock> lockOn(const QString& name, qint64 now);
    int count() const { return int(locks_.size()); }

private:
    void dropExpired(qint64 now);

    QHash<QString, DavLock> locks_; // by upper-case name
};

// The seconds a Timeout header asks for ("Second-600, Infinite": the first one), within
// 1..MaxSeconds; DefaultSeconds when it asks for nothing this server takes.
int DavLockSeconds(const QByteArray& timeoutHeader);
// The <activelock> element of a lock whose root is `href`.
QByteArray DavActiveLock(const DavLock& lock, const QByteArray& href);

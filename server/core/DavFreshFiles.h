#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Empty files the mounted share's PUT has just created. Windows and Finder write a new file as
// an empty PUT and then PUT its content to the same name, often under a lock taken first; the
// rule that no upload replaces a file would refuse that second PUT. So an empty file created
// here may be replaced once by the client that created it: under the lock it was created under,
// while that lock is still held, or from the same address within GraceMs. Every other existing
// name stays refused.
//
//   fresh.created(name, address, lockToken, now);             // a PUT made it, 0 bytes
//   if (fresh.takeReplacement(name, address, heldToken, now)) // the next PUT may replace it
class DavFreshFiles {
public:
    static constexpr qint64 GraceMs = 30000;
    // Most remembered at once: beyond that a new empty file is simply not replaceable.
    static constexpr int MaxRemembered = 1000;

    // `lockToken` is the lock the creating PUT wrote under (empty without one).
    void created(const QString& name, const QString& address, const QByteArray& lockToken,
                 qint64 now);
    // True when a PUT from `address`, while the name's lock is `heldToken` (empty when the name
    // is not locked), may replace the file; it is then forgotten, so this holds once.
    bool takeReplacement(const QString& name, const QString& address, const QByteArray& heldToken,
                         qint64 now);
    int count() const { return int(fresh_.size()); }

private:
    struct Fresh {
        QString address;
        QByteArray token;
        qint64 at = 0;
    };
    // A record that can no longer allow anything: past its grace, or past the longest lock.
    static bool expired(const Fresh& fresh, qint64 now);
    void dropExpired(qint64 now);

    QHash<QString, Fresh> fresh_; // by upper-case name
};

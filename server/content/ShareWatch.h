#pragma once

// The names that appear in the share folder (created or moved in, by anyone) as the kernel
// reports them, so that what the server knows of the folder's names stays current between two
// readings of it without listing it again.
//
//   ShareWatch watch;
//   watch.watch(folder);                 // from now on
//   QSocketNotifier ready(watch.fd(), QSocketNotifier::Read);   // reports are waiting
//   for (const QString& name : watch.take(&overflowed)) know(name);

#include <QString>
#include <QStringList>

class ShareWatch {
public:
    ShareWatch();
    ~ShareWatch();
    ShareWatch(const ShareWatch&) = delete;
    ShareWatch& operator=(const ShareWatch&) = delete;

    // Watches this folder from now on instead of the one before; false when it cannot be.
    bool watch(const QString& folder);
    const QString& folder() const { return folder_; }
    // Readable while reports wait; -1 when the system offers no watching.
    int fd() const { return fd_; }
    // The names that appeared since the last call, as far as reported by now. `overflowed` is
    // set when the kernel had to drop reports (too many at once): names may be missing.
    QStringList take(bool* overflowed);

private:
    int fd_ = -1;
    int watch_ = -1;
    QString folder_;
};

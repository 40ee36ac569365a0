#include "ShareWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

ShareWatch::ShareWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

ShareWatch::~ShareWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool ShareWatch::watch(const QString& folder) {
    if (fd_ < 0)
        return false;
    if (watch_ >= 0)
        ::inotify_rm_watch(fd_, watch_);
    bool overflowed = false;
    take(&overflowed); // what was reported of the old folder
    folder_ = folder;
    watch_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                 IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    return watch_ >= 0;
}

QStringList ShareWatch::take(bool* overflowed) {
    QStringList names;
    if (fd_ < 0)
        return names;
    alignas(inotify_event) char buffer[16384];
    for (int rounds = 0; rounds < 1024; ++rounds) { // bounded: reports keep coming while busy
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW)
                *overflowed = true;
            else if (event->wd == watch_ && event->len > 0)
                names.append(QFile::decodeName(event->name));
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return names;
}

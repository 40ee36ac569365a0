#include "FileSender.h"

#include "EventSocket.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

// Downloads used to be read into memory and queued on the socket in pieces of 2048 bytes with a
// bounded queue. Handing the file to the kernel puts exactly the same bytes on the wire with
// memory just as bounded (the socket's own send buffer), and saves the copy through user space
// that dominated the time of a large download.

namespace {
// A peer that goes away mid-download makes sendfile fail with EPIPE; it must end that
// download, never the program.
void ignoreBrokenPipes() {
    static const bool done = [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}
} // namespace

std::unique_ptr<FileSender> FileSender::open(EventSocket& socket, const QString& path) {
    if (!QFileInfo(path).isFile())
        return nullptr;
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (file >= 0)
            ::close(file);
        return nullptr;
    }
    const QDateTime modified =
        QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000, Qt::UTC);
    return std::unique_ptr<FileSender>(new FileSender(socket, file, info.st_size, modified));
}

FileSender::FileSender(EventSocket& socket, int file, qint64 size, const QDateTime& modified)
    : socket_(socket), file_(file), descriptor_(socket.socketDescriptor()), left_(size),
      size_(size), modified_(modified) {
    ignoreBrokenPipes();
    // Once the socket has given up its descriptor, nothing may watch that number any more;
    // its owner ends the download from the event loop.
    // A peer that only finished sending (a half-close after its request) still takes the file.
    connect(&socket_, &EventSocket::connectionLost, this, [this] {
        if (socket_.state() != EventSocket::State::Error)
            return;
        stopWatching();
        if (left_ > 0)
            QMetaObject::invokeMethod(this, &FileSender::failed, Qt::QueuedConnection);
    });
    if (left_ > 0)
        scheduleTurn();
}

void FileSender::limitTo(qint64 offset, qint64 length) {
    offset_ = std::clamp<qint64>(offset, 0, size_);
    left_ = std::clamp<qint64>(length, 0, size_ - offset_);
}

FileSender::~FileSender() {
    // A download that ends early on a connection that goes on leaves it as it found it.
    if (left_ > 0 && socket_.socketDescriptor() == descriptor_)
        socket_.sendFullSegments(false);
    delete writable_; // before the descriptor may be reused by another connection
    ::close(file_);
}

void FileSender::pump() {
    if (left_ > 0 && socket_.bytesQueued() == 0 && !(writable_ && writable_->isEnabled()))
        scheduleTurn();
}

void FileSender::pause() {
    stopWatching();
}

void FileSender::scheduleTurn() {
    // From the event loop, not from here: whoever asked may still be inside the socket's own
    // write event, whose write notifier is only switched off after that event.
    if (turnScheduled_)
        return;
    turnScheduled_ = true;
    QMetaObject::invokeMethod(this, &FileSender::turn, Qt::QueuedConnection);
}

void FileSender::turn() {
    turnScheduled_ = false;
    if (left_ == 0)
        return;
    // The connection must still be the one the download started on: once the socket has closed,
    // its descriptor number may already belong to another connection.
    const EventSocket::State state = socket_.state();
    if ((state != EventSocket::State::Connected && state != EventSocket::State::Closing) ||
        socket_.socketDescriptor() != descriptor_) {
        stopWatching();
        emit failed();
        return;
    }
    if (socket_.bytesQueued() > 0) { // something else goes first; pump() resumes
        stopWatching();
        return;
    }
    socket_.sendPromptly(); // the file follows the answer's head
    if (left_ > FullSegmentsAbove)
        socket_.sendFullSegments(true);
    qint64 handed = 0;
    while (left_ > 0 && handed < TurnLimit) {
        off_t at = off_t(offset_);
        const ssize_t n =
            ::sendfile(int(descriptor_), file_, &at, size_t(std::min(left_, TurnLimit - handed)));
        if (n > 0) {
            offset_ += n;
            left_ -= n;
            handed += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break; // the socket is full: wait until it can take more
        } else {   // the connection failed, or the file became shorter than it was
            stopWatching();
            emit failed();
            return;
        }
    }
    if (left_ == 0) {
        socket_.sendFullSegments(false); // the last piece leaves now
        stopWatching();
    } else if (!writable_) {
        writable_ = new QSocketNotifier(descriptor_, QSocketNotifier::Write, this);
        connect(writable_, &QSocketNotifier::activated, this, &FileSender::turn);
    } else {
        writable_->setEnabled(true);
    }
    if (handed > 0)
        emit sent(handed); // last: a receiver may delete this sender
}

void FileSender::stopWatching() {
    if (writable_)
        writable_->setEnabled(false);
}

#include "RequestLog.h"

#include <QDateTime>

namespace {
constexpr qsizetype kMaxLogged = 1024;

QByteArray timestamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
}
} // namespace

QByteArray PrintableRequestLine(const QByteArray& line) {
    QByteArray text;
    for (const char c : line.left(kMaxLogged)) {
        if (c >= ' ' && c <= '~' && c != '"' && c != '\\') {
            text += c;
        } else {
            text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        }
    }
    if (line.size() > kMaxLogged)
        text += "...";
    return text;
}

void RequestLog::request(const QString& peer, const QByteArray& requestLine, int status) {
    write(timestamp() + ' ' + peer.toLatin1() + " \"" + PrintableRequestLine(requestLine) + "\" " +
          QByteArray::number(status));
}

void RequestLog::note(const QString& text) {
    write(timestamp() + " - " + text.toUtf8());
}

void RequestLog::write(const QByteArray& line) {
    const QByteArray withEnd = line + '\n';
    std::fwrite(withEnd.constData(), 1, size_t(withEnd.size()), out_);
    std::fflush(out_);
}

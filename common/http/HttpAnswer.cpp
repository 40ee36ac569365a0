#include "HttpAnswer.h"

#include <QUrl>

#include <array>
#include <cstdio>

namespace {
constexpr std::array<const char*, 7> dayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Most answers of one second carry the same Date: it is formatted once per second.
QByteArray dateOf(const QDateTime& now) {
    thread_local qint64 cachedSecond = -1;
    thread_local QByteArray cachedText;
    const qint64 second = now.toSecsSinceEpoch();
    if (second != cachedSecond) {
        cachedText = HttpDate(now);
        cachedSecond = second;
    }
    return cachedText;
}

int monthOf(QByteArrayView name) {
    for (size_t i = 0; i < monthNames.size(); ++i) {
        if (name == QByteArrayView(monthNames[i]))
            return int(i) + 1;
    }
    return 0;
}

bool isPlainFileName(const QString& name) {
    for (const QChar c : name) {
        // Printable ASCII other than the blank, the quote, the backslash and the percent sign,
        // which some clients would read as an escape.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u'"' || c == u'\\' || c == u'%')
            return false;
    }
    return !name.isEmpty();
}

QByteArray asciiStandIn(const QString& name) {
    QByteArray out;
    for (const QChar c : name) {
        const bool printable = c.unicode() >= 0x20 && c.unicode() < 0x7F;
        out += (printable && c != u'"' && c != u'\\' && c != u'%') ? char(c.unicode()) : '_';
    }
    return out;
}
} // namespace

HttpAnswer::HttpAnswer(int status, const QDateTime& now) {
    head_.reserve(256);
    head_ += "HTTP/1.1 ";
    head_ += QByteArray::number(status);
    head_ += ' ';
    head_ += ReasonPhrase(status);
    head_ += "\r\nDate: ";
    head_ += dateOf(now);
    head_ += "\r\n";
}

HttpAnswer& HttpAnswer::header(QByteArrayView name, QByteArrayView value) {
    head_ += name;
    head_ += ": ";
    head_ += value;
    head_ += "\r\n";
    return *this;
}

HttpAnswer& HttpAnswer::contentType(QByteArrayView type) {
    return header("Content-Type", type);
}

HttpAnswer& HttpAnswer::contentLength(qint64 bytes) {
    return header("Content-Length", QByteArray::number(bytes));
}

HttpAnswer& HttpAnswer::lastModified(const QDateTime& time) {
    return header("Last-Modified", HttpDate(time));
}

HttpAnswer& HttpAnswer::acceptRanges() {
    return header("Accept-Ranges", "bytes");
}

HttpAnswer& HttpAnswer::contentRange(qint64 first, qint64 last, qint64 size) {
    return header("Content-Range",
                  QByteArray("bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
                             '/' + QByteArray::number(size)));
}

HttpAnswer& HttpAnswer::unsatisfiedRange(qint64 size) {
    return header("Content-Range", QByteArray("bytes */" + QByteArray::number(size)));
}

HttpAnswer& HttpAnswer::contentDisposition(Disposition disposition, const QString& fileName) {
    return header("Content-Disposition", ContentDispositionValue(disposition, fileName));
}

HttpAnswer& HttpAnswer::retryAfter(int seconds) {
    return header("Retry-After", QByteArray::number(seconds));
}

QByteArray HttpAnswer::head() const {
    return head_ + "Connection: close\r\n\r\n";
}

QByteArray ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 207:
        return "Multi-Status";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 412:
        return "Precondition Failed";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 423:
        return "Locked";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 507:
        return "Insufficient Storage";
    default:
        return "Unknown";
    }
}

QByteArray HttpDate(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    char text[32];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  dayNames[size_t(d.dayOfWeek() - 1)], d.day(), monthNames[size_t(d.month() - 1)],
                  d.year(), t.hour(), t.minute(), t.second());
    return QByteArray(text);
}

QDateTime ParseHttpDate(QByteArrayView text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"
    const QList<QByteArray> parts = text.trimmed().toByteArray().simplified().split(' ');
    int day = 0, month = 0, year = 0;
    QByteArray clock;
    bool ok = true;
    if (parts.size() == 6 && parts[0].endsWith(',') && parts[5] == "GMT") {
        day = parts[1].toInt(&ok);
        month = monthOf(parts[2]);
        year = ok ? parts[3].toInt(&ok) : 0;
        clock = parts[4];
    } else if (parts.size() == 4 && parts[0].endsWith(',') && parts[3] == "GMT") {
        const QList<QByteArray> date = parts[1].split('-');
        if (date.size() != 3)
            return {};
        day = date[0].toInt(&ok);
        month = monthOf(date[1]);
        year = ok ? date[2].toInt(&ok) : 0;
        if (ok && date[2].size() == 2)
            year += year < 70 ? 2000 : 1900;
        clock = parts[2];
    } else if (parts.size() == 5) {
        month = monthOf(parts[1]);
        day = parts[2].toInt(&ok);
        clock = parts[3];
        year = ok ? parts[4].toInt(&ok) : 0;
    } else {
        return {};
    }
    const QList<QByteArray> hms = clock.split(':');
    if (!ok || month == 0 || hms.size() != 3)
        return {};
    bool h = false, m = false, s = false;
    const QTime t(hms[0].toInt(&h), hms[1].toInt(&m), hms[2].toInt(&s));
    const QDate d(year, month, day);
    if (!h || !m || !s || !t.isValid() || !d.isValid())
        return {};
    return QDateTime(d, t, Qt::UTC);
}

QByteArray ContentDispositionValue(HttpAnswer::Disposition disposition, const QString& fileName) {
    QByteArray value = disposition == HttpAnswer::Disposition::Inline ? "inline; filename=\""
                                                                      : "attachment; filename=\"";
    if (isPlainFileName(fileName))
        return value + fileName.toLatin1() + '"';
    // RFC 5987: attr-char stays, everything else is percent-encoded UTF-8.
    return value + asciiStandIn(fileName) + "\"; filename*=UTF-8''" +
           QUrl::toPercentEncoding(fileName, "!#$&+^`|~");
}

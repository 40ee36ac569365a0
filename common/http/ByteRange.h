#pragma once

#include <QByteArrayView>
#include <QDateTime>

// What a request's Range header asks of a body of known size. Only one range of bytes is
// served; anything else (several ranges, another unit, a malformed value) is answered with the
// whole body, as a client that sends it must then expect.
struct ByteRange {
    enum class Kind {
        Whole,        // no usable range: the whole body, 200
        Partial,      // bytes first..last (both included), 206
        Unsatisfiable // the range lies past the end, 416
    };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1;

    qint64 length() const { return last - first + 1; }
};

// `value` is the Range header's value ("bytes=0-99", "bytes=500-", "bytes=-500"); empty when the
// request had none. An empty body is always sent whole: no range of it can be served.
ByteRange ParseByteRange(QByteArrayView value, qint64 size);

// True when a range may be served under the If-Range header `value`: the header is absent, or
// holds exactly the body's Last-Modified date. An entity tag never matches (we send none), nor
// does a date that cannot be read.
bool IfRangeHolds(QByteArrayView value, const QDateTime& lastModified);

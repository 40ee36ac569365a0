#include "MultipartReader.h"

#include <QList>

MultipartReader::MultipartReader(const QByteArray& boundary)
    : delimiter_("\r\n--" + boundary), buffer_("\r\n") {} // the first boundary has no line end

bool MultipartReader::feed(QByteArrayView bytes, Sink& sink) {
    if (state_ == State::Failed)
        return false;
    if (state_ == State::Done)
        return true; // the epilogue is ignored
    buffer_.append(bytes);
    while (step(sink)) {
    }
    return state_ != State::Failed;
}

// One step of the state machine; false when it needs more bytes (or has ended).
bool MultipartReader::step(Sink& sink) {
    switch (state_) {
    case State::Preamble: {
        const qsizetype at = buffer_.indexOf(delimiter_);
        if (at < 0) {
            // What comes before the first boundary is dropped, but a boundary may start in it.
            buffer_.remove(0, std::max<qsizetype>(0, buffer_.size() - (delimiter_.size() - 1)));
            return false;
        }
        buffer_.remove(0, at + delimiter_.size());
        state_ = State::AfterDelimiter;
        return true;
    }
    case State::AfterDelimiter:
        if (buffer_.size() < 2)
            return false;
        if (buffer_.startsWith("--")) {
            state_ = State::Done;
            buffer_.clear();
            return false;
        }
        if (!buffer_.startsWith("\r\n")) {
            state_ = State::Failed;
            return false;
        }
        buffer_.remove(0, 2);
        state_ = State::Headers;
        return true;
    case State::Headers: {
        const qsizetype at = buffer_.startsWith("\r\n") ? -2 : buffer_.indexOf("\r\n\r\n");
        if (at == -1) {
            if (buffer_.size() > HeadersLimit)
                state_ = State::Failed;
            return false;
        }
        const QByteArray headers = at < 0 ? QByteArray() : buffer_.left(at);
        if (headers.size() > HeadersLimit) {
            state_ = State::Failed;
            return false;
        }
        buffer_.remove(0, at < 0 ? 2 : at + 4);
        state_ = State::Data;
        sink.partBegin(PartFileName(headers));
        return true;
    }
    case State::Data: {
        const qsizetype at = buffer_.indexOf(delimiter_);
        if (at < 0) {
            // All but what could be the start of the next boundary goes on now.
            const qsizetype safe = buffer_.size() - (delimiter_.size() - 1);
            if (safe > 0) {
                sink.partData(QByteArrayView(buffer_).first(safe));
                buffer_.remove(0, safe);
            }
            return false;
        }
        if (at > 0)
            sink.partData(QByteArrayView(buffer_).first(at));
        buffer_.remove(0, at + delimiter_.size());
        state_ = State::AfterDelimiter;
        sink.partEnd();
        return true;
    }
    case State::Done:
    case State::Failed:
        return false;
    }
    return false;
}

std::optional<QByteArray> PartFileName(const QByteArray& headers) {
    for (const QByteArray& line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-disposition")
            continue;
        // Parameters are split on ';' outside quotes.
        const QByteArray value = line.mid(colon + 1).trimmed();
        QList<QByteArray> params;
        QByteArray current;
        bool quoted = false;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char c = value.at(i);
            if (c == '"' && (i == 0 || value.at(i - 1) != '\\'))
                quoted = !quoted;
            if (c == ';' && !quoted) {
                params.append(current.trimmed());
                current.clear();
            } else {
                current.append(c);
            }
        }
        params.append(current.trimmed());
        for (const QByteArray& p : params) {
            if (!p.toLower().startsWith("filename="))
                continue;
            QByteArray name = p.mid(9);
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            name.replace("%22", "\"").replace("%0D", "\r").replace("%0A", "\n");
            name.replace("\\\"", "\"");
            return name;
        }
    }
    return std::nullopt;
}

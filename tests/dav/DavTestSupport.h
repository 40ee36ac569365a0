#pragma once

// What the tests of the mounted share read from answers: a chunked body put together, and a
// multistatus taken apart into its responses.

#include "HttpReplyParts.h"
#include "RawClient.h"

#include <QHash>
#include <QList>
#include <QXmlStreamReader>

namespace davtest {

// The body of a chunked answer; `complete` false when the last chunk never came.
inline QByteArray dechunked(const QByteArray& body, bool* complete = nullptr) {
    QByteArray out;
    qsizetype at = 0;
    if (complete)
        *complete = false;
    while (true) {
        const qsizetype lineEnd = body.indexOf("\r\n", at);
        if (lineEnd < 0)
            return out;
        bool ok = false;
        const qsizetype size = body.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || lineEnd + 2 + size + 2 > body.size())
            return out;
        if (size == 0) {
            if (complete)
                *complete = body.mid(lineEnd + 2) == "\r\n";
            return out;
        }
        out += body.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

// One <response>: its href, and each property's text by local name with its status.
struct Response {
    QByteArray href;
    QHash<QString, QString> found; // status 200
    QList<QString> missing;        // status 404
    QHash<QString, QString> raw;   // the element's XML for elements with children
};

inline QList<Response> responses(const QByteArray& xml, bool* wellFormed = nullptr) {
    QList<Response> out;
    QXmlStreamReader r(xml);
    Response current;
    QList<QPair<QString, QString>> props;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"response")
            out.append(current);
        if (!r.isStartElement())
            continue;
        const QStringView name = r.name();
        if (name == u"response") {
            current = Response{};
        } else if (name == u"href") {
            current.href = r.readElementText().toUtf8();
        } else if (name == u"prop") {
            props.clear();
            while (r.readNextStartElement()) {
                const QString prop = r.name().toString();
                QString text;
                QString inner;
                int depth = 0;
                while (!r.atEnd()) {
                    r.readNext();
                    if (r.isStartElement()) {
                        ++depth;
                        inner += u'<' + r.name().toString() + u'>';
                    } else if (r.isEndElement()) {
                        if (depth-- == 0)
                            break;
                    } else if (r.isCharacters()) {
                        text += r.text();
                    }
                }
                props.append({prop, text});
                current.raw.insert(prop, inner);
            }
        } else if (name == u"status") {
            const bool ok = r.readElementText().contains(u" 200 ");
            for (const auto& p : props) {
                if (ok)
                    current.found.insert(p.first, p.second);
                else
                    current.missing.append(p.first);
            }
        }
    }
    if (wellFormed)
        *wellFormed = !r.hasError();
    return out;
}

} // namespace davtest

#include "DavRequestBody.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString dav = QStringLiteral("DAV:");

// A reader over the body that refuses any document type declaration: it is an error at once.
class BodyReader {
public:
    explicit BodyReader(const QByteArray& body) : xml_(body) {}

    // The next start element, or false at the end of the current one (or on an error).
    bool nextChild() {
        while (!xml_.atEnd()) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                xml_.raiseError(QStringLiteral("document type declarations are not taken"));
                return false;
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            default:
                break;
            }
        }
        return false;
    }
    // Passes over the rest of the current element. Without recursion: a body may nest
    // elements as deep as its size allows.
    void skip() {
        int depth = 0;
        while (true) {
            if (nextChild())
                ++depth;
            else if (depth-- == 0)
                return;
        }
    }
    bool is(QStringView name) const { return xml_.namespaceUri() == dav && xml_.name() == name; }
    DavPropertyName property() const {
        return {xml_.namespaceUri().toString(), xml_.name().toString()};
    }
    // The whole document was read and well-formed.
    bool good() {
        while (!xml_.atEnd() && !xml_.hasError()) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::StartElement)
                return false;
        }
        return !xml_.hasError();
    }
    QXmlStreamReader& xml() { return xml_; }

private:
    QXmlStreamReader xml_;
};

// The children of a <prop> element: property names.
QList<DavPropertyName> propertyNames(BodyReader& reader) {
    QList<DavPropertyName> names;
    while (reader.nextChild()) {
        names.append(reader.property());
        reader.skip();
    }
    return names;
}

// The content of the current element as XML text, its own namespaces declared where used.
QByteArray innerXml(BodyReader& reader) {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    QXmlStreamReader& xml = reader.xml();
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            xml.raiseError(QStringLiteral("document type declarations are not taken"));
            return {};
        case QXmlStreamReader::StartElement:
            ++depth;
            writer.writeStartElement(xml.namespaceUri().toString(), xml.name().toString());
            for (const QXmlStreamAttribute& a : xml.attributes())
                writer.writeAttribute(a.namespaceUri().toString(), a.name().toString(),
                                      a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 0)
                return out;
            --depth;
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(xml.text().toString());
            break;
        default:
            break;
        }
    }
    return out;
}
} // namespace

std::optional<PropfindBody> ReadPropfindBody(const QByteArray& body) {
    PropfindBody result;
    if (body.trimmed().isEmpty())
        return result;
    BodyReader reader(body);
    if (!reader.nextChild() || !reader.is(u"propfind"))
        return std::nullopt;
    bool chosen = false;
    while (reader.nextChild()) {
        if (reader.is(u"allprop") || reader.is(u"propname") || reader.is(u"prop")) {
            if (chosen)
                return std::nullopt; // one of the three
            chosen = true;
            if (reader.is(u"prop")) {
                result.kind = PropfindBody::Kind::Named;
                result.names = propertyNames(reader);
                continue;
            }
            result.kind =
                reader.is(u"allprop") ? PropfindBody::Kind::AllProp : PropfindBody::Kind::PropName;
        }
        reader.skip(); // <include> and anything unknown
    }
    if (!chosen || !reader.good())
        return std::nullopt;
    return result;
}

std::optional<ProppatchBody> ReadProppatchBody(const QByteArray& body) {
    BodyReader reader(body);
    if (!reader.nextChild() || !reader.is(u"propertyupdate"))
        return std::nullopt;
    ProppatchBody result;
    while (reader.nextChild()) {
        if (!reader.is(u"set") && !reader.is(u"remove")) {
            reader.skip();
            continue;
        }
        while (reader.nextChild()) {
            if (reader.is(u"prop"))
                result.names += propertyNames(reader);
            else
                reader.skip();
        }
    }
    if (!reader.good())
        return std::nullopt;
    return result;
}

std::optional<LockBody> ReadLockBody(const QByteArray& body) {
    LockBody result;
    BodyReader reader(body);
    if (!reader.nextChild() || !reader.is(u"lockinfo"))
        return std::nullopt;
    while (reader.nextChild()) {
        if (reader.is(u"lockscope") || reader.is(u"locktype")) {
            const bool scope = reader.is(u"lockscope");
            while (reader.nextChild()) {
                if (scope && reader.is(u"exclusive"))
                    result.exclusive = true;
                if (!scope && reader.is(u"write"))
                    result.write = true;
                reader.skip();
            }
        } else if (reader.is(u"owner")) {
            result.owner = innerXml(reader);
        } else {
            reader.skip();
        }
    }
    if (!reader.good())
        return std::nullopt;
    return result;
}

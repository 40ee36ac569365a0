#include "RegisteredAddress.h"

#include <QHostAddress>

QString RegisteredAddress(const QString& peerIP, std::optional<quint16> port) {
    QHostAddress address(peerIP);
    QString host = peerIP;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        // A zone (%eth0) means nothing to other machines.
        address.setScopeId(QString());
        host = QLatin1Char('[') + address.toString() + QLatin1Char(']');
    }
    if (!port || *port == 80)
        return host;
    return host + QLatin1Char(':') + QString::number(*port);
}

PortQuery ParsePortQuery(const QByteArray& query) {
    PortQuery result;
    for (const QByteArray& field : query.split('&')) {
        const qsizetype equals = field.indexOf('=');
        const QByteArray name = field.left(equals < 0 ? field.size() : equals);
        if (name.toLower() != "port")
            continue;
        const QByteArray value = equals < 0 ? QByteArray() : field.mid(equals + 1);
        bool digitsOnly = !value.isEmpty() && value.size() <= 5;
        for (const char c : value)
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        const int number = digitsOnly ? value.toInt() : 0;
        if (result.port || number < 1 || number > 65535)
            return {false, std::nullopt}; // also a second port field
        result.port = quint16(number);
    }
    return result;
}

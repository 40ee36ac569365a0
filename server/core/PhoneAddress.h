#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// The address a phone on the same network opens to reach this server: "http://HOST/", with
// ":PORT" when the port is not 80. HOST is the address set by the user (which may carry its own
// port); when none is set, or it is a loopback address that no other machine can reach, it is
// the first address of the machine's interfaces that is not (IPv4 first).
//
//   PhoneUrl("192.0.2.7", 8080, MachineAddresses())  -> "http://192.0.2.7:8080/"
//   PhoneUrl("", 80, {127.0.0.1, 192.0.2.9})         -> "http://192.0.2.9/"
QString PhoneUrl(const QString& localIP, quint16 port, const QList<QHostAddress>& machine);

// The addresses of the machine's interfaces that are up.
QList<QHostAddress> MachineAddresses();

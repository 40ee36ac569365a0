#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// The address a phone on the same network opens to reach this server: "http://HOST/", with
// ":PORT" when the port is not 80. HOST is the address set by the user (which may carry its own
// port); when none is set, or it is a loopback address that no other machine can reach, it is
// the first address of the machine's interfaces that is not (IPv4 first).
//
//   PhoneUrl("192.0.2.7", 8080, MachineAddresses())  -> "http://192.0.2.7:8080/"
//   PhoneUrl("", 80, {127.0.0.1, 192.0.2.9})         -> "http://192.0.2.9/"
QString PhoneUrl(const QString& localIP, quint16 port, const QList<QHostAddress>& machine);

// Why the IP setting gives a phone dead links, and the address to set instead (HOST, or
// HOST:PORT when the port is not 80: the form the pages' links are built from).
struct PhoneAddressAdvice {
    enum class Reason { Unset, Loopback, NotThisMachine } reason;
    QString address;
};
// Advice when the setting is empty, a loopback address, or an IP address none of the machine's
// interfaces has, and the machine has an address a phone can reach; nothing otherwise (a host
// name is taken as it is: telling whether it names this machine would mean asking a resolver).
std::optional<PhoneAddressAdvice> AdvisePhoneAddress(const QString& localIP, quint16 port,
                                                     const QList<QHostAddress>& machine);
// The one line the window shows for the advice.
QString PhoneAdviceText(const QString& localIP, const PhoneAddressAdvice& advice);

// The addresses of the machine's interfaces that are up.
QList<QHostAddress> MachineAddresses();

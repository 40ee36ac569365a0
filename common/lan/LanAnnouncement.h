#pragma once

#include <QObject>
#include <QString>

class AvahiSession;
struct AvahiEntryGroup;

// This server on the local network: _tavlo._tcp (TXT path=/files.htm and v= the build) and
// _http._tcp (TXT path=/) at the listening port, named "Tavlo WebServer on " + the host name.
// When another server has that name, the daemon's alternative name is taken ("… #2"). Made
// again whenever the daemon comes back; withdrawn by withdraw() and when this object goes.
class LanAnnouncement : public QObject {
    Q_OBJECT
public:
    explicit LanAnnouncement(AvahiSession& session, QObject* parent = nullptr);
    ~LanAnnouncement() override;

    void announce(quint16 port, const QString& version);
    void withdraw();
    // The name this server stands under (or is about to); empty while not announced.
    QString name() const { return name_; }
    bool established() const { return established_; }

signals:
    void nameChanged(const QString& name);
    // The daemon has made the announcement known under name().
    void establishedChanged(bool established);

private:
    static void groupChanged(AvahiEntryGroup* group, int state, void* self);
    void publish();
    void takeAlternativeName();
    void setName(const QString& name);
    void setEstablished(bool established);
    void forgetGroup();

    AvahiSession& session_;
    AvahiEntryGroup* group_ = nullptr;
    bool wanted_ = false;
    quint16 port_ = 0;
    QString version_;
    QString name_;
    bool established_ = false;
};

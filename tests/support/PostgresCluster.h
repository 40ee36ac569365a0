#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private PostgreSQL cluster for one test: made with initdb in a temporary folder, listening
// on 127.0.0.1 on a port the system had free, the superuser "tavlo" trusted without a password,
// and stopped and removed at the end. PostgreSQL refuses to run as root, so under root (as CI
// runs) its programs run as the "postgres" user that Debian's package makes (or "nobody"), and
// the folder is handed to that user.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();

    // False with the reason (for QSKIP) when this machine cannot run one.
    bool start(QString* whyNot);
    quint16 port() const { return port_; }
    // Stops the server at once (as a crash would) and starts it again on the same port.
    bool restart(QString* error);
    // A new empty database; the URL the directory is given for it.
    bool createDatabase(const QString& name, QString* error);
    QString url(const QString& database) const;

private:
    // Runs one of PostgreSQL's programs (as the cluster's user); its output on failure.
    bool run(const QString& program, const QStringList& arguments, QString* output,
             int timeoutMs = 60000);

    QTemporaryDir folder_;
    QString binaries_;
    QString runAs_; // empty: as this process's user
    quint16 port_ = 0;
    bool started_ = false;
};

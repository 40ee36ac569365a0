#include "PostgresCluster.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVersionNumber>

#include <pwd.h>
#include <unistd.h>

namespace {
// The newest installed server's programs (Debian keeps them in /usr/lib/postgresql/N/bin).
QString serverBinaries() {
    QString best;
    QVersionNumber newest;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        const QVersionNumber number = QVersionNumber::fromString(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && number > newest) {
            newest = number;
            best = bin;
        }
    }
    return best;
}
} // namespace

PostgresCluster::PostgresCluster() = default;

PostgresCluster::~PostgresCluster() {
    if (started_) {
        QString output;
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), folder_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("stop")},
            &output, 20000);
    }
}

bool PostgresCluster::run(const QString& program, const QStringList& arguments, QString* output,
                          int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder_.path());
    const QString path = binaries_ + QLatin1Char('/') + program;
    if (runAs_.isEmpty())
        process.start(path, arguments);
    else
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--"), path} +
                          arguments);
    const bool ended = process.waitForFinished(timeoutMs);
    *output = QString::fromLocal8Bit(process.readAll());
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresCluster::start(QString* whyNot) {
    binaries_ = serverBinaries();
    if (binaries_.isEmpty()) {
        *whyNot = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/"
                                 "initdb); scripts/deps.sh --test installs it");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *whyNot = QStringLiteral("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)");
        return false;
    }
    if (!folder_.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return false;
    }
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (!user)
            user = ::getpwnam("nobody");
        if (!user || ::chown(QFile::encodeName(folder_.path()).constData(), user->pw_uid,
                             user->pw_gid) != 0) {
            *whyNot = QStringLiteral("running as root with no user to run PostgreSQL as");
            return false;
        }
        runAs_ = QString::fromLocal8Bit(user->pw_name);
    }
    QString output;
    const QString data = folder_.filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tavlo"),
              QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--no-sync")},
             &output)) {
        *whyNot = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    port_ = freeTcpPort();
    const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 "
                                           "-c unix_socket_directories=%2 -c fsync=off "
                                           "-c max_connections=50")
                                .arg(port_)
                                .arg(folder_.path());
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"),
              folder_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
              QStringLiteral("-w"), QStringLiteral("start")},
             &output)) {
        *whyNot = QStringLiteral("the PostgreSQL server did not start: ") + output;
        return false;
    }
    started_ = true;
    return true;
}

bool PostgresCluster::restart(QString* error) {
    const QString data = folder_.filePath(QStringLiteral("data"));
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), data, QStringLiteral("-m"), QStringLiteral("immediate"),
                QStringLiteral("-w"), QStringLiteral("restart")},
               error);
}

bool PostgresCluster::createDatabase(const QString& name, QString* error) {
    bool created = false;
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cluster-admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(port_);
        admin.setUserName(QStringLiteral("tavlo"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open()) {
            *error = admin.lastError().text();
        } else {
            QSqlQuery query(admin);
            created = query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
            if (!created)
                *error = query.lastError().text();
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cluster-admin"));
    return created;
}

QString PostgresCluster::url(const QString& database) const {
    return QStringLiteral("postgresql://tavlo@127.0.0.1:%1/%2").arg(port_).arg(database);
}

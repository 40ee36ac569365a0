#include "DirectoryProcess.h"
#include "EntryLines.h"
#include "HttpFixtureServer.h"
#include "HttpReplyParts.h"
#include "PostgresCluster.h"
#include "RawClient.h"
#include "TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <memory>

namespace {
QByteArray getRequest(const QByteArray& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

QStringList listOf(DirectoryProcess& node) {
    QStringList addresses;
    const QByteArray page = parseReply(rawExchange(node.port(), getRequest("/list.htm"))).body;
    for (const QByteArray& line : page.split('\n')) {
        if (IsListEntryLine(line))
            addresses.append(ExtractServerAddress(line).value_or(QString()));
    }
    return addresses;
}

int addThrough(DirectoryProcess& node, const HttpFixtureServer& server) {
    return parseReply(rawExchange(node.port(),
                                  getRequest("/add.htm?port=" + QByteArray::number(server.port())),
                                  15000))
        .status;
}

qsizetype droppedLines(const QByteArray& output, const QString& address) {
    return output.count(QByteArray("dropped " + address.toLatin1() + " after 2 failed tests"));
}
} // namespace

// Two directory nodes on one PostgreSQL database, over real loopback sockets: they show one
// list, split the tests, drop a dead server once, and one survives the other's sudden death.
class TestDirectoryNodes : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresCluster> cluster_;
    TempFolder dataA_;
    TempFolder dataB_;
    std::unique_ptr<DirectoryProcess> a_;
    std::unique_ptr<DirectoryProcess> b_;

    // Servers the node holds for a test right now, read from the database itself.
    int heldBy(DirectoryProcess& node) {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("look"));
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM servers WHERE holder LIKE ?"));
        query.addBindValue(QString(QStringLiteral("%-") + QString::number(node.processId()) +
                                   QStringLiteral("-%")));
        return query.exec() && query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    void initTestCase() {
        cluster_ = std::make_unique<PostgresCluster>();
        QString whyNot;
        if (!cluster_->start(&whyNot))
            QSKIP(qPrintable(whyNot));
        QVERIFY2(cluster_->createDatabase(QStringLiteral("directory"), &whyNot),
                 qPrintable(whyNot));
        const QStringList store{QStringLiteral("--store"),
                                cluster_->url(QStringLiteral("directory"))};
        a_ = std::make_unique<DirectoryProcess>(dataA_.path(), QStringLiteral("127.0.0.1"),
                                                QStringLiteral("2"));
        b_ = std::make_unique<DirectoryProcess>(dataB_.path(), QStringLiteral("127.0.0.1"),
                                                QStringLiteral("2"));
        a_->setExtraArguments(store);
        b_->setExtraArguments(store);
        QVERIFY2(a_->start(), a_->output().constData());
        QVERIFY2(b_->start(), b_->output().constData());
        QVERIFY(a_->output().contains("servers in postgresql://tavlo@127.0.0.1:"));

        QSqlDatabase look =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("look"));
        look.setHostName(QStringLiteral("127.0.0.1"));
        look.setPort(cluster_->port());
        look.setUserName(QStringLiteral("tavlo"));
        look.setDatabaseName(QStringLiteral("directory"));
        QVERIFY(look.open());
    }

    void cleanupTestCase() {
        if (QSqlDatabase::contains(QStringLiteral("look"))) {
            QSqlDatabase::database(QStringLiteral("look")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("look"));
        }
        b_.reset();
        a_.reset();
    }

    void serverAddedThroughOneIsListedByBoth() {
        HttpFixtureServer live;
        live.setBody(QStringLiteral("/files.htm"), "<html></html>");
        QCOMPARE(addThrough(*a_, live), 200);
        QCOMPARE(listOf(*a_), QStringList{live.address()});
        QTRY_COMPARE_WITH_TIMEOUT(listOf(*b_), QStringList{live.address()}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(entriesOfFile(dataB_.file(QStringLiteral("list.htm"))),
                                  QStringList{live.address()}, 5000);
        // Already there, whichever node is asked; removed through the other, gone from both.
        QVERIFY(parseReply(rawExchange(b_->port(), getRequest("/add.htm?port=" +
                                                              QByteArray::number(live.port()))))
                    .body.contains("is already in the server list"));
        QVERIFY(parseReply(rawExchange(b_->port(), getRequest("/delete.htm?port=" +
                                                              QByteArray::number(live.port()))))
                    .body.contains("has been removed"));
        QTRY_COMPARE_WITH_TIMEOUT(listOf(*a_), QStringList(), 5000);
    }

    void deadServerIsDroppedOnce() {
        HttpFixtureServer servers[4];
        for (HttpFixtureServer& server : servers) {
            server.setBody(QStringLiteral("/files.htm"), "<html></html>");
            QCOMPARE(addThrough(*b_, server), 200);
        }
        for (HttpFixtureServer& server : servers)
            server.setResponse(QStringLiteral("/files.htm"), {404, "gone", false});
        QTRY_COMPARE_WITH_TIMEOUT(listOf(*a_), QStringList(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(listOf(*b_), QStringList(), 5000);
        for (HttpFixtureServer& server : servers) {
            QCOMPARE(droppedLines(a_->output(), server.address()) +
                         droppedLines(b_->output(), server.address()),
                     1);
        }
    }

    // The node that holds tests that never end is killed; the other takes them over once the
    // dead node's claims run out, and drops those servers (now dead) once each.
    void nodeKilledMidRoundLeavesItsTestsToTheOther() {
        HttpFixtureServer servers[8];
        for (int i = 0; i < 8; ++i) {
            servers[i].setBody(QStringLiteral("/files.htm"), "<html></html>");
            QCOMPARE(addThrough(i % 2 ? *a_ : *b_, servers[i]), 200);
        }
        for (HttpFixtureServer& server : servers)
            server.setSilent(true);
        QTRY_COMPARE_WITH_TIMEOUT(heldBy(*a_) + heldBy(*b_), 8, 15000);
        DirectoryProcess& victim = heldBy(*a_) > 0 ? *a_ : *b_;
        DirectoryProcess& survivor = &victim == a_.get() ? *b_ : *a_;
        const int held = heldBy(victim);
        const QByteArray beforeKill = victim.output();
        ::kill(pid_t(victim.processId()), SIGKILL);
        for (HttpFixtureServer& server : servers) {
            server.setSilent(false);
            server.setResponse(QStringLiteral("/files.htm"), {404, "gone", false});
        }
        QTRY_COMPARE_WITH_TIMEOUT(listOf(survivor), QStringList(), 60000);
        for (HttpFixtureServer& server : servers)
            QCOMPARE(droppedLines(beforeKill, server.address()) +
                         droppedLines(survivor.output(), server.address()),
                     1);
        qInfo("the killed node held %d of the 8 tests", held);
        QCOMPARE(heldBy(victim), 0);
    }

private:
    static QStringList entriesOfFile(const QString& path) {
        QStringList addresses;
        for (const QByteArray& line : readFileBytes(path).split('\n')) {
            if (IsListEntryLine(line))
                addresses.append(ExtractServerAddress(line).value_or(QString()));
        }
        return addresses;
    }
};

TAVLO_TEST_MAIN_CORE(TestDirectoryNodes)
#include "test_directory_nodes.moc"

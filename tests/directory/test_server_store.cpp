#include "PostgresCluster.h"
#include "PostgresServerStore.h"
#include "SqliteServerStore.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <memory>

namespace {
constexpr qint64 kNow = 1'000'000;

QString server(int i) {
    return QStringLiteral("10.%1.%2.%3:8080").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
}
} // namespace

// The store of the directory's servers: one table of cases, each run against both realisations
// (SQLite in a temporary folder, PostgreSQL in a private cluster), each case on a new database.
// Two store objects on one database stand for two directory nodes.
class TestServerStore : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresCluster> cluster_;
    QString noPostgres_;
    std::unique_ptr<TempFolder> folder_;
    QString database_; // the case's: a file or a URL
    int cases_ = 0;

    std::unique_ptr<ServerStore> node(const QString& name) {
        std::unique_ptr<ServerStore> store;
        if (database_.startsWith(QStringLiteral("postgresql:")))
            store = std::make_unique<PostgresServerStore>(QUrl(database_), name);
        else
            store = std::make_unique<SqliteServerStore>(database_, QString(), name);
        if (!store->open())
            qWarning() << "store failed:" << store->lastError();
        return store;
    }

    static void addServers(ServerStore& store, int count, int first = 1000) {
        for (int i = first; i < first + count; ++i)
            QCOMPARE(store.add(server(i), kNow + i, kNow), ServerStore::Added::Added);
    }

private slots:
    void initTestCase_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }

    void initTestCase() {
        cluster_ = std::make_unique<PostgresCluster>();
        if (!cluster_->start(&noPostgres_))
            cluster_.reset();
    }

    void init() {
        QFETCH_GLOBAL(QString, kind);
        folder_ = std::make_unique<TempFolder>();
        if (kind == QStringLiteral("sqlite")) {
            database_ = folder_->file(QStringLiteral("servers.db"));
            return;
        }
        if (!cluster_)
            QSKIP(qPrintable(noPostgres_));
        const QString name = QStringLiteral("case%1").arg(++cases_);
        QString error;
        QVERIFY2(cluster_->createDatabase(name, &error), qPrintable(error));
        database_ = cluster_->url(name);
    }

    void addsRemovesAndKnowsItsServers() {
        const auto store = node(QStringLiteral("a"));
        QVERIFY(!store->contains(server(1)));
        QCOMPARE(store->add(server(1), kNow, kNow), ServerStore::Added::Added);
        QCOMPARE(store->add(server(1), kNow, kNow), ServerStore::Added::AlreadyListed);
        QVERIFY(store->contains(server(1)));
        QVERIFY(store->remove(server(1)));
        QVERIFY(!store->remove(server(1)));
        QVERIFY(store->lastError().isEmpty());
        QVERIFY(!store->contains(server(1)));
        // A second node sees what the first wrote.
        QCOMPARE(store->add(server(2), kNow, kNow), ServerStore::Added::Added);
        QVERIFY(node(QStringLiteral("b"))->contains(server(2)));
    }

    void claimsOnlyDueServersThatNoNodeHolds() {
        const auto a = node(QStringLiteral("a"));
        const auto b = node(QStringLiteral("b"));
        QCOMPARE(a->add(server(1), kNow, kNow + 1000), ServerStore::Added::Added);
        QCOMPARE(a->add(server(2), kNow, kNow + 5000), ServerStore::Added::Added);
        QCOMPARE(a->add(server(3), kNow, kNow + 9000), ServerStore::Added::Added);

        QCOMPARE(a->claimDue(10, kNow, kNow + 100), QStringList());
        QCOMPARE(a->claimDue(10, kNow + 5000, kNow + 8000).size(), 2);
        // Held by a until kNow + 8000: b gets only what falls due and nobody holds.
        QCOMPARE(b->claimDue(10, kNow + 6000, kNow + 20000), QStringList());
        QCOMPARE(b->claimDue(10, kNow + 9000, kNow + 20000).size(), 3); // a's claims ran out
        // a's late results no longer count; b's do.
        QCOMPARE(a->recordTest(server(1), false, kNow + 30000), ServerStore::Recorded::NotHeld);
        QCOMPARE(b->recordTest(server(1), true, kNow + 30000), ServerStore::Recorded::Kept);
        QCOMPARE(b->claimDue(10, kNow + 25000, kNow + 40000).size(), 2);
        QCOMPARE(a->claimDue(1, kNow + 30000, kNow + 40000), QStringList{server(1)});
    }

    void twoClaimingNodesNeverShareAServer() {
        const auto a = node(QStringLiteral("a"));
        const auto b = node(QStringLiteral("b"));
        addServers(*a, 300);
        QStringList claimed = a->claimDue(120, kNow, kNow + 1000);
        claimed += b->claimDue(120, kNow, kNow + 1000);
        claimed += a->claimDue(120, kNow, kNow + 1000);
        claimed += b->claimDue(120, kNow, kNow + 1000);
        QCOMPARE(claimed.size(), 300);
        QCOMPARE(QSet<QString>(claimed.begin(), claimed.end()).size(), 300);
    }

    void dropsAfterTwoFailedTestsInARowOnce() {
        const auto a = node(QStringLiteral("a"));
        const auto b = node(QStringLiteral("b"));
        QCOMPARE(a->add(server(1), kNow, kNow), ServerStore::Added::Added);
        // fail (a), pass (b), fail (a), fail (b): dropped by b, at the second failure in a row.
        QCOMPARE(a->claimDue(1, kNow, kNow + 10), QStringList{server(1)});
        QCOMPARE(a->recordTest(server(1), false, kNow + 100), ServerStore::Recorded::Kept);
        QCOMPARE(b->claimDue(1, kNow + 100, kNow + 110), QStringList{server(1)});
        QCOMPARE(b->recordTest(server(1), true, kNow + 200), ServerStore::Recorded::Kept);
        QCOMPARE(a->claimDue(1, kNow + 200, kNow + 210), QStringList{server(1)});
        QCOMPARE(a->recordTest(server(1), false, kNow + 300), ServerStore::Recorded::Kept);
        QCOMPARE(b->claimDue(1, kNow + 300, kNow + 310), QStringList{server(1)});
        QCOMPARE(b->recordTest(server(1), false, kNow + 400), ServerStore::Recorded::Dropped);
        QCOMPARE(b->recordTest(server(1), false, kNow + 400), ServerStore::Recorded::NotHeld);
        QCOMPARE(a->recordTest(server(1), false, kNow + 400), ServerStore::Recorded::NotHeld);
        QVERIFY(!a->contains(server(1)));
    }

    void recordsABatchOfOutcomesTogether() {
        const auto a = node(QStringLiteral("a"));
        addServers(*a, 3, 1);
        QCOMPARE(a->claimDue(10, kNow, kNow + 1000).size(), 3);
        QCOMPARE(a->recordTest(server(3), false, kNow + 100), ServerStore::Recorded::Kept);
        QCOMPARE(a->claimDue(10, kNow + 100, kNow + 1000), QStringList{server(3)});
        const QList<ServerStore::Recorded> recorded =
            a->recordTests({{server(1), true, kNow + 200},
                            {server(2), false, kNow + 200},
                            {server(3), false, kNow + 200},
                            {server(4), true, kNow + 200}});
        QCOMPARE(recorded, (QList<ServerStore::Recorded>{
                               ServerStore::Recorded::Kept, ServerStore::Recorded::Kept,
                               ServerStore::Recorded::Dropped, ServerStore::Recorded::NotHeld}));
        ServerStore::Counts counts;
        QVERIFY(a->counts(kNow + 150, &counts));
        QCOMPARE(counts.servers, 2);
        QCOMPARE(counts.healthy, 1);
        QCOMPARE(counts.oldestDue, kNow + 200);
    }

    void shortListIsEveryServerInRegistrationOrder() {
        const auto store = node(QStringLiteral("a"));
        QStringList expected;
        for (const int i : {5, 3, 9, 1}) {
            QCOMPARE(store->add(server(i), kNow + expected.size(), kNow),
                     ServerStore::Added::Added);
            expected.append(server(i));
        }
        // One that failed a test is still listed while the list is short.
        QCOMPARE(store->claimDue(1, kNow, kNow + 10).size(), 1);
        QCOMPARE(store->recordTest(server(5), false, kNow + 100), ServerStore::Recorded::Kept);
        ServerStore::ListCursor cursor;
        QStringList listed;
        for (int build = 0; build < 3; ++build) {
            QVERIFY(store->listed(cursor, &listed));
            QCOMPARE(listed, expected);
        }
        addServers(*store, 195); // 199 in all
        QVERIFY(store->listed(cursor, &listed));
        QCOMPARE(listed.size(), 199);
        QCOMPARE(listed.mid(0, 4), expected);
    }

    // Over 10,000 healthy servers, 50 builds show nearly every one (a walk of 199 a build), no
    // list holds one twice, and one that failed its last test is not shown.
    void longListIsAFairWalkThroughTheHealthyServers() {
        const auto store = node(QStringLiteral("a"));
        addServers(*store, 10000);
        const QStringList failing = store->claimDue(100, kNow, kNow + 10);
        for (const QString& address : failing)
            QCOMPARE(store->recordTest(address, false, kNow + 100), ServerStore::Recorded::Kept);
        ServerStore::ListCursor cursor;
        QSet<QString> seen;
        QStringList listed;
        for (int build = 0; build < 50; ++build) {
            QVERIFY(store->listed(cursor, &listed));
            QCOMPARE(listed.size(), 199);
            const QSet<QString> once(listed.begin(), listed.end());
            QCOMPARE(once.size(), 199);
            for (const QString& address : failing)
                QVERIFY(!once.contains(address));
            seen.unite(once);
        }
        QCOMPARE(seen.size(), 9900); // every healthy one: 50 × 199 = 9,950 places
        // Another node walks on its own; a list still holds no server twice at the wrap.
        const auto other = node(QStringLiteral("b"));
        ServerStore::ListCursor second;
        QVERIFY(other->listed(second, &listed));
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()).size(), 199);
    }

    void countsForTheStatusPage() {
        const auto store = node(QStringLiteral("a"));
        QCOMPARE(store->add(server(1), kNow, kNow + 1000), ServerStore::Added::Added);
        QCOMPARE(store->add(server(2), kNow, kNow + 5000), ServerStore::Added::Added);
        QCOMPARE(store->add(server(3), kNow, kNow + 9000), ServerStore::Added::Added);
        QCOMPARE(store->claimDue(1, kNow + 1000, kNow + 1010), QStringList{server(1)});
        QCOMPARE(store->recordTest(server(1), false, kNow + 2000), ServerStore::Recorded::Kept);
        ServerStore::Counts counts;
        QVERIFY(store->counts(kNow + 6000, &counts));
        QCOMPARE(counts.servers, 3);
        QCOMPARE(counts.healthy, 2);
        QCOMPARE(counts.overdue, 2);
        QCOMPARE(counts.oldestDue, kNow + 2000);
    }

    // The database server restarts under a node: the call that meets the dead connection fails
    // and says so, the next ones work on a new connection.
    void carriesOnAfterTheDatabaseRestarted() {
        QFETCH_GLOBAL(QString, kind);
        if (kind != QStringLiteral("postgresql"))
            QSKIP("an SQLite file has no server to restart");
        const auto store = node(QStringLiteral("a"));
        QCOMPARE(store->add(server(1), kNow, kNow), ServerStore::Added::Added);
        QString error;
        QVERIFY2(cluster_->restart(&error), qPrintable(error));
        QVERIFY(!store->contains(server(1)));
        QVERIFY(!store->lastError().isEmpty());
        QVERIFY(store->contains(server(1)));
        QCOMPARE(store->add(server(2), kNow, kNow), ServerStore::Added::Added);
        QCOMPARE(store->claimDue(10, kNow, kNow + 10).size(), 2);
    }

    void storeThatCannotBeOpenedSaysWhy() {
        QFETCH_GLOBAL(QString, kind);
        std::unique_ptr<ServerStore> store;
        if (kind == QStringLiteral("sqlite"))
            store = std::make_unique<SqliteServerStore>(
                folder_->file(QStringLiteral("missing/folder/servers.db")), QString(),
                QStringLiteral("a"));
        else
            store = std::make_unique<PostgresServerStore>(
                QUrl(QStringLiteral("postgresql://tavlo:secret@127.0.0.1:%1/nosuchdatabase")
                         .arg(cluster_->port())),
                QStringLiteral("a"));
        QVERIFY(!store->open());
        QVERIFY(!store->lastError().isEmpty());
        QVERIFY(!store->description().contains(QStringLiteral("secret")));
    }

    // The SQLite file deleted (with its journal files) or replaced by another file while the
    // store is open: the store writes what it holds there anew, says so once, and goes on in
    // the new file, so a store opened later holds every server.
    void lostSqliteFileIsWrittenAnew_data() {
        QTest::addColumn<QString>("loss"); // "", "deleted" or "replaced"
        QTest::newRow("in place") << QString();
        QTest::newRow("deleted") << QStringLiteral("deleted");
        QTest::newRow("replaced") << QStringLiteral("replaced");
    }
    void lostSqliteFileIsWrittenAnew() {
        QFETCH_GLOBAL(QString, kind);
        QFETCH(QString, loss);
        if (kind != QStringLiteral("sqlite"))
            QSKIP("a store of its own file is SQLite's");
        {
            SqliteServerStore store(database_, QString(), QStringLiteral("a"));
            QVERIFY(store.open());
            addServers(store, 300);
            if (!loss.isEmpty()) {
                for (const QString& end :
                     {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                    QVERIFY(QFile::remove(database_ + end));
            }
            if (loss == QStringLiteral("replaced"))
                folder_->write(QStringLiteral("servers.db"), "not the store");
            const QString said = store.keepFile();
            QCOMPARE(said.isEmpty(), loss.isEmpty());
            if (!loss.isEmpty()) {
                QVERIFY2(said.contains(loss == QStringLiteral("deleted")
                                           ? QStringLiteral("servers.db is gone")
                                           : QStringLiteral("servers.db was replaced")),
                         qPrintable(said));
            }
            QVERIFY(store.keepFile().isEmpty()); // in place now
            addServers(store, 5, 5000);
            QVERIFY(!QFile::exists(database_ + QStringLiteral(".anew")));
        }
        SqliteServerStore again(database_, QString(), QStringLiteral("b"));
        QVERIFY(again.open());
        ServerStore::Counts counts;
        QVERIFY(again.counts(kNow, &counts));
        QCOMPARE(counts.servers, qint64(305));
        QVERIFY(again.contains(server(1000)));
        QVERIFY(again.contains(server(5004)));
    }

    void newSqliteFileReadsServersDatOnce() {
        QFETCH_GLOBAL(QString, kind);
        if (kind != QStringLiteral("sqlite"))
            QSKIP("servers.dat is read into SQLite files only");
        const QByteArray old = "10.0.0.7\n10.0.0.5:8081\nnot an address!\n10.0.0.7\n[::1]:81\n";
        const QString dat = folder_->write(QStringLiteral("servers.dat"), old);
        {
            SqliteServerStore store(database_, dat, QStringLiteral("a"));
            QVERIFY(store.open());
            QCOMPARE(store.imported(), 3);
            QCOMPARE(store.skipped(), 2);
            ServerStore::ListCursor cursor;
            QStringList listed;
            QVERIFY(store.listed(cursor, &listed));
            QCOMPARE(listed,
                     (QStringList{QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.5:8081"),
                                  QStringLiteral("[::1]:81")}));
            QVERIFY(store.remove(QStringLiteral("10.0.0.7")));
        }
        SqliteServerStore again(database_, dat, QStringLiteral("a"));
        QVERIFY(again.open());
        QCOMPARE(again.imported(), 0);
        QVERIFY(!again.contains(QStringLiteral("10.0.0.7")));
        QCOMPARE(readFileBytes(dat), old);
    }
};

TAVLO_TEST_MAIN_CORE(TestServerStore)
#include "test_server_store.moc"

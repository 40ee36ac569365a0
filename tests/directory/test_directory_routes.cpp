#include "DirectoryRoutes.h"
#include "DirectoryService.h"
#include "HttpFixtureServer.h"
#include "RequestLog.h"
#include "SqliteServerStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// The directory's routes over its service and a real store, driven in this process without a
// connection: what each page does to the list, and what becomes of a test whose client goes.
class TestDirectoryRoutes : public QObject {
    Q_OBJECT

    struct Directory {
        QTemporaryDir data;
        std::FILE* logFile = std::fopen("/dev/null", "w");
        RequestLog log{logFile};
        SqliteServerStore store{data.filePath(QStringLiteral("servers.db")), QString(),
                                QStringLiteral("test")};
        DirectoryService service{store, data.path(), 300, log};
        DirectoryRoutes routes{service};

        bool start() {
            QString error;
            return store.open() && service.start(&error);
        }
        ~Directory() { std::fclose(logFile); }

        // The answer to a GET of the path with the query from 127.0.0.1, within 15 s.
        std::optional<HttpReply> get(const QString& path, const QByteArray& query = {}) {
            QObject connection;
            std::optional<HttpReply> answer;
            routes.handle({path, query, QStringLiteral("127.0.0.1"), &connection},
                          [&answer](const HttpReply& reply) { answer = reply; });
            if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 15000))
                return std::nullopt;
            return answer;
        }
    };

    static QByteArray portQuery(quint16 port) { return "port=" + QByteArray::number(port); }

private slots:
    void pagesChangeAndShowTheList() {
        Directory directory;
        QVERIFY(directory.start());
        HttpFixtureServer server;
        server.setBody(QStringLiteral("/files.htm"), "<html></html>");
        const QString address = QStringLiteral("127.0.0.1:") + QString::number(server.port());

        std::optional<HttpReply> reply =
            directory.get(QStringLiteral("/add.htm"), portQuery(server.port()));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QVERIFY(directory.store.contains(address));
        // Paths are matched without regard to case; the bare address is the list too.
        for (const QString& path : {QStringLiteral("/LIST.htm"), QStringLiteral("/")}) {
            reply = directory.get(path);
            QVERIFY(reply);
            QVERIFY2(reply->body.contains(address.toUtf8()), reply->body.constData());
        }
        reply = directory.get(QStringLiteral("/status"));
        QVERIFY(reply && reply->body.contains("\nlisted: 1\n"));
        QCOMPARE(reply->contentType, QByteArray("text/plain; charset=utf-8"));

        reply = directory.get(QStringLiteral("/delete.htm"), portQuery(server.port()));
        QVERIFY(reply);
        QCOMPARE(reply->status, 200);
        QVERIFY(!directory.store.contains(address));
        QVERIFY(!directory.get(QStringLiteral("/list.htm"))->body.contains(address.toUtf8()));
        QCOMPARE(directory.get(QStringLiteral("/list.htm/x"))->status, 404);
    }

    // A client that goes while its server is being tested gets nothing: the test ends with
    // it, so the server's later failure neither answers a connection that is gone nor counts.
    void aTestWhoseClientGoesIsAbandoned() {
        Directory directory;
        QVERIFY(directory.start());
        auto server = std::make_unique<HttpFixtureServer>();
        server->setSilent(true);
        const QByteArray query = portQuery(server->port());
        auto* connection = new QObject;
        bool answered = false;
        directory.routes.handle(
            {QStringLiteral("/add.htm"), query, QStringLiteral("127.0.0.1"), connection},
            [&answered](const HttpReply&) { answered = true; });
        QTRY_COMPARE(server->requests().size(), 1);
        delete connection;
        server.reset(); // the tested server goes too: a test still running would fail now
        QTest::qWait(300);
        QVERIFY(!answered);
        // No failure was remembered: the next try tests again (and finds nobody).
        const std::optional<HttpReply> reply = directory.get(QStringLiteral("/add.htm"), query);
        QVERIFY(reply);
        QCOMPARE(reply->status, 502);
        QVERIFY2(reply->body.contains("refused"), reply->body.constData());
    }
};

QTEST_GUILESS_MAIN(TestDirectoryRoutes)
#include "test_directory_routes.moc"

// The directory server publishing a release (--release DIR): the page that names the build as
// the servers' update check reads it, and the installer and its signature served whole.
#include "AutoUpdate.h"
#include "DataFile.h"
#include "HttpReplyParts.h"
#include "PublishingDirectory.h"
#include "RawClient.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {
using Reply = HttpReplyParts;

// Large enough to leave the server in many pieces.
QByteArray installerBytes() {
    QRandomGenerator random(12);
    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The build as the servers' update check reads it from the page.
QByteArray announcedBuild(const QByteArray& page) {
    TempFolder folder;
    const std::unique_ptr<DataFile> file =
        OpenDataFile(folder.write(QStringLiteral("update.htm"), page), FileOpenMode::ReadLines);
    return file ? UpdateRules::announcedBuild(*file) : QByteArray("(unreadable)");
}
} // namespace

class TestReleasePublishing : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void releaseFolderMustExist();
};

void TestReleasePublishing::answers_data() {
    QTest::addColumn<bool>("published");
    QTest::addColumn<QString>("removed"); // file taken out of the release folder
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("bodyFrom"); // release file the body must equal; empty: any
    QTest::addColumn<QByteArray>("build"); // announced on the page, for an index.htm answer

    const QByteArray html = "text/html; charset=utf-8";
    const QByteArray binary = "application/octet-stream";
    const QString installer = QStringLiteral("tavlowebserverupdate.exe");
    const QString signature = QStringLiteral("tavlowebserverupdate.exe.sig");
    QTest::newRow("page names the build") << true << QString() << QByteArray("GET /index.htm")
                                          << 200 << html << QString() << QByteArray("1.1.0");
    QTest::newRow("installer") << true << QString() << QByteArray("GET /tavlowebserverupdate.exe")
                               << 200 << binary << installer << QByteArray();
    QTest::newRow("signature") << true << QString()
                               << QByteArray("GET /tavlowebserverupdate.exe.sig") << 200 << binary
                               << signature << QByteArray();
    QTest::newRow("installer, HEAD")
        << true << QString() << QByteArray("HEAD /tavlowebserverupdate.exe") << 200 << binary
        << QString() << QByteArray();
    QTest::newRow("signature missing")
        << true << signature << QByteArray("GET /tavlowebserverupdate.exe.sig") << 404 << html
        << QString() << QByteArray();
    QTest::newRow("VERSION missing")
        << true << QStringLiteral("VERSION") << QByteArray("GET /index.htm") << 404 << html
        << QString() << QByteArray();
    QTest::newRow("no release: plain page") << false << QString() << QByteArray("GET /index.htm")
                                            << 200 << html << QString() << QByteArray();
    QTest::newRow("no release: no installer")
        << false << QString() << QByteArray("GET /tavlowebserverupdate.exe") << 404 << html
        << QString() << QByteArray();
}

void TestReleasePublishing::answers() {
    QFETCH(bool, published);
    QFETCH(QString, removed);
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, bodyFrom);
    QFETCH(QByteArray, build);
    TempFolder release;
    const QByteArray installer = installerBytes();
    release.write(QStringLiteral("tavlowebserverupdate.exe"), installer);
    release.write(QStringLiteral("tavlowebserverupdate.exe.sig"), QByteArray(64, '\x5a'));
    release.write(QStringLiteral("VERSION"), "1.1.0\n");
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(release.file(removed)));
    PublishingDirectory directory(published ? release.path() : QString());
    QVERIFY(directory.start());

    const Reply reply = parseReply(
        rawExchange(directory.port(), request + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 20000));

    QCOMPARE(reply.status, status);
    QCOMPARE(headerValue(reply, "Content-Type"), contentType);
    QCOMPARE(headerValue(reply, "Connection"), QByteArray("close"));
    const qint64 length = headerValue(reply, "Content-Length").toLongLong();
    if (request.startsWith("HEAD")) {
        QVERIFY(reply.body.isEmpty());
        QCOMPARE(length, qint64(installer.size()));
    } else {
        QCOMPARE(length, qint64(reply.body.size()));
    }
    if (!bodyFrom.isEmpty())
        QVERIFY(reply.body == readFileBytes(release.file(bodyFrom)));
    if (request.endsWith("/index.htm") && status == 200)
        QCOMPARE(announcedBuild(reply.body), build);
}

void TestReleasePublishing::releaseFolderMustExist() {
    TempFolder scratch;
    PublishingDirectory directory(scratch.file(QStringLiteral("no such folder")));

    QVERIFY(!directory.start());

    QCOMPARE(directory.exitCode(), 2);
    QVERIFY(directory.errors().contains("--release"));
}

TAVLO_TEST_MAIN_CORE(TestReleasePublishing)
#include "test_release_publishing.moc"

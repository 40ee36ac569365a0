/*
 * Drives the server's resumable upload endpoint under /tus/ in two ways: with hand-built raw
 * requests that test each rule and refusal, and with an external Python tus client and a browser
 * script that send whole uploads, break them off and resume them. The helpers build three kinds of
 * request: a creation POST, a PATCH piece and a HEAD state query. Other helpers read the status
 * and the headers out of the raw answer. TusServer turns uploading on, can reload the program on
 * the same folders, and checks that a finished upload left exactly one file, one count, one log
 * line and one listing. Tests compare the offsets in answers with the size of the data file on
 * disk at TusFiles::dataPath, so the two must always agree.
 */
#include "ActivityReport.h"
#include "EntryLines.h"
#include "HttpAnswer.h"
#include "RawClient.h"
#include "ServingFixture.h"
#include "TusStore.h"
#include "TusUploads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace serving;

namespace {
// QDir::Hidden is needed because the working files start with a dot. An empty result means no
// upload's working files remain in the folder.
QStringList tusFiles(const TempFolder& folder) {
    return QDir(folder.path())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.tavlo-tus-")));
}

// Reads the three digits at positions 9 to 11, right after "HTTP/1.1 ". For example, "HTTP/1.1 204
// No Content" gives 204. Anything else, including an empty answer from a closed connection, gives
// -1, so a comparison with an expected status fails instead of matching by chance.
int statusOf(const QByteArray& answer) {
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : -1;
}

// A header's value in an answer; empty when it has none.
QByteArray headerOf(const QByteArray& answer, const QByteArray& name) {
    // Keeps only the head, including the last header's CRLF. If the answer has no blank line,
    // indexOf gives -1 and left(1) keeps a single byte, so no header is found.
    const QByteArray head = answer.left(answer.indexOf("\r\n\r\n") + 2);
    // Splitting on '\n' leaves a '\r' at the end of each line, and trimmed() drops it from the
    // value. Names are compared without case because HTTP header names have no case.
    for (const QByteArray& line : head.split('\n')) {
        // A colon at position 0 or no colon at all skips the line. The status line "HTTP/1.1 200
        // OK" has no colon, so it is skipped.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    // Callers compare against non-empty expected values, so a missing header fails the check.
    return {};
}

// Upload-Metadata carries only the filename key, and its value is the base64 of the UTF-8 name.
// For example, "a.bin" gives "filename YS5iaW4=".
QByteArray metadataOf(const QString& name) {
    return "filename " + name.toUtf8().toBase64();
}

// Declares the length and sends no body. The Host header keeps the request valid HTTP/1.1. The
// server answers with the new upload's path in Location.
QByteArray creation(const QString& name, qint64 length) {
    return "POST /tus/ HTTP/1.1\r\nHost: x\r\nTus-Resumable: 1.0.0\r\nUpload-Length: " +
           QByteArray::number(length) + "\r\nUpload-Metadata: " + metadataOf(name) + "\r\n\r\n";
}

// Content-Length is taken from the bytes, so the server reads exactly them. Each extra header must
// end in its own CRLF, because extra goes just before the blank line. For example, piece(id, 3,
// "abc") sends Upload-Offset 3 and Content-Length 3.
QByteArray piece(const QByteArray& id, qint64 offset, const QByteArray& bytes,
                 const QByteArray& extra = {}) {
    return "PATCH /tus/" + id +
           " HTTP/1.1\r\nHost: x\r\nTus-Resumable: 1.0.0\r\nContent-Type: "
           "application/offset+octet-stream\r\nUpload-Offset: " +
           QByteArray::number(offset) + "\r\nContent-Length: " + QByteArray::number(bytes.size()) +
           "\r\n" + extra + "\r\n" + bytes;
}

// HEAD reads what the server kept for the upload (offset, length, metadata) without changing it.
// Tests use it after every kind of piece, whether taken, refused or broken off.
QByteArray stateOf(quint16 port, const QByteArray& id) {
    return rawExchange(port, "HEAD /tus/" + id + " HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n\r\n");
}

// The resuming test checks that this path exists and skips when it does not.
QString python() {
    return QStringLiteral("/usr/bin/python3");
}
// The source directory macro is joined to the literal at compile time.
QString tusClientScript() {
    return QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/tus_client.py");
}

// With uploading off, every tus request gets 403 (uploadingOffRefusesEveryRequest shows this), so
// each test server starts with it on.
struct TusServer : Server {
    TusServer() { engine->uploadPolicy().setUploadingAllowed(true); }
    // Ends the run and loads the program again on the same folders and settings, as a new start
    // does (on a port the system picks anew).
    void restart() {
        // The old parts are destroyed before the new ones are built, so two runs never hold the
        // same folders at once. The engine pointer and the port belong to the destroyed parts and
        // must be taken again from the new ones.
        parts.reset();
        parts = std::make_unique<ServerParts>(program.path(), ui);
        engine = &parts->engine;
        engine->logs().open();
        engine->activity().setSink(&activity);
        NoFirstRun noFirstRun;
        // A failing QCOMPARE here leaves only restart(), so the caller checks
        // QTest::currentTestFailed() before going on.
        QCOMPARE(parts->load(noFirstRun), LoadResult::Loaded);
        port = engine->listener().localPort();
    }
    // Gives tests direct access to setLifetime and setStalePiece, so they can make expired or
    // stale uploads without waiting.
    TusUploads& tus() { return pool().tusUploads(); }
    // Creates an upload: its id.
    QByteArray create(const QString& name, qint64 length) {
        // Any status but 201, or a Location outside /tus/, gives an empty id, and callers catch
        // that with QVERIFY. Otherwise mid(5) strips "/tus/", which leaves the id.
        const QByteArray answer = rawExchange(port, creation(name, length));
        const QByteArray location = headerOf(answer, "Location");
        if (statusOf(answer) != 201 || !location.startsWith("/tus/"))
            return {};
        return location.mid(5);
    }
    // Received once: the file, one Complete line, counted once, listed once.
    void verifyReceivedOnce(const QString& name, const QByteArray& bytes) {
        // The listing is checked with the name in upper case, because that is the form the files
        // page shows.
        QCOMPARE(readFileBytes(share.file(name)), bytes);
        QCOMPARE(engine->counters().uploadCount(), qint64(1));
        QCOMPARE(serverLog().count(QByteArray(QByteArray(ActivityTexts::Complete) + name.toUtf8())),
                 1);
        QCOMPARE(filesPage().count(FilesEntryLine(QStringLiteral("127.0.0.1"), name.toUpper())), 1);
        // No working files may be left, so the data file must have become the named file rather
        // than being copied.
        QVERIFY(tusFiles(share).isEmpty());
    }
};

// Runs Debian's tus client: the upload's URL and the offset it reached.
struct TusClientRun {
    // ok is set only when the script finished with exit code 0 and printed exactly two lines: the
    // upload URL, then the offset it reached.
    bool ok = false;
    QString url;
    qint64 offset = -1;
    QByteArray err;
};
// A stopAt of 0 is passed as "-", which means send everything. url is appended only when an
// existing upload is resumed. The run may last up to 240000 ms.
TusClientRun runTusClient(quint16 port, const QString& file, const QString& name, qint64 chunk,
                          qint64 stopAt = 0, const QString& url = {}) {
    QStringList args{tusClientScript(),
                     QStringLiteral("http://127.0.0.1:%1/tus/").arg(port),
                     file,
                     name,
                     QString::number(chunk),
                     stopAt > 0 ? QString::number(stopAt) : QStringLiteral("-")};
    if (!url.isEmpty())
        args << url;
    const ToolRun run = runTool(python(), args, 240000);
    TusClientRun result;
    result.err = run.err;
    // trimmed() drops the final newline, which would otherwise make an empty third line and fail
    // the two-line check.
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    if (!run.finished || run.exitCode != 0 || lines.size() != 2)
        return result;
    result.ok = true;
    result.url = QString::fromUtf8(lines[0]);
    result.offset = lines[1].toLongLong();
    return result;
}
} // namespace

// The resumable upload protocol over real loopback connections: raw requests for each rule and
// refusal, Debian's tus client for whole uploads broken off and resumed.
class TestTusUploads : public QObject {
    Q_OBJECT

private slots:
    // Tus-Max-Size follows MaxUploadMB in units of 2^20 bytes: 7 << 20 = 7340032.
    void optionsSayWhatIsTaken() {
        TusServer server;
        server.engine->settings().setValue(QStringLiteral("MaxUploadMB"), QStringLiteral("7"));
        const QByteArray answer = rawExchange(server.port, "OPTIONS /tus/ HTTP/1.1\r\n\r\n");
        QCOMPARE(statusOf(answer), 204);
        QCOMPARE(headerOf(answer, "Tus-Resumable"), QByteArray("1.0.0"));
        QCOMPARE(headerOf(answer, "Tus-Version"), QByteArray("1.0.0"));
        QCOMPARE(headerOf(answer, "Tus-Max-Size"), QByteArray::number(7 << 20));
        const QByteArray extensions = headerOf(answer, "Tus-Extension");
        // Each extension must match one comma-separated item exactly, so a list written with a
        // space after each comma would fail.
        for (const char* extension :
             {"creation", "creation-with-upload", "termination", "expiration", "checksum"})
            QVERIFY(extensions.split(',').contains(extension));
        QVERIFY(headerOf(answer, "Tus-Checksum-Algorithm").split(',').contains("sha1"));
        QVERIFY(headerOf(answer, "Allow").contains("POST"));
    }

    // Each request with the status it gets; "ID" stands for a fresh upload of 10 bytes named
    // "new.bin", "GONE" for one that has expired.
    void refusals_data() {
        // Rows run against refusals(), which sets MaxUploadMB to 1 and adds "taken.zip" before
        // each request.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray post = "POST /tus/ HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n";
        const QByteArray patch = "PATCH /tus/ID HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n";
        const QByteArray type = "Content-Type: application/offset+octet-stream\r\n";
        // Creating an upload sends no bytes, so even this accepted row leaves the upload count at
        // 0.
        QTest::newRow("created") << creation(QStringLiteral("a.bin"), 5) << 201;
        QTest::newRow("no Tus-Resumable")
            << QByteArray("POST /tus/ HTTP/1.1\r\nUpload-Length: 5\r\nUpload-Metadata: ") +
                   metadataOf(QStringLiteral("a.bin")) + "\r\n\r\n"
            << 412;
        // Only version 1.0.0 is taken. A HEAD with any other Tus-Resumable gets 412 before the id
        // is looked at.
        QTest::newRow("other version") << QByteArray("HEAD /tus/ID HTTP/1.1\r\n"
                                                     "Tus-Resumable: 0.2.2\r\n\r\n")
                                       << 412;
        QTest::newRow("no length")
            << post + "Upload-Metadata: " + metadataOf(QStringLiteral("a.bin")) + "\r\n\r\n"
            << 400;
        // The upload's length must be known at creation, so deferring it is refused like leaving
        // it out.
        QTest::newRow("deferred length") << post + "Upload-Defer-Length: 1\r\nUpload-Metadata: " +
                                                metadataOf(QStringLiteral("a.bin")) + "\r\n\r\n"
                                         << 400;
        QTest::newRow("no name") << post + "Upload-Length: 5\r\n\r\n" << 400;
        QTest::newRow("metadata not base64")
            << post + "Upload-Length: 5\r\nUpload-Metadata: filename a.bin\r\n\r\n"
            << 400;
        QTest::newRow("name with a folder") << creation(QStringLiteral("../a.bin"), 5) << 400;
        QTest::newRow("hidden name") << creation(QStringLiteral(".a.bin"), 5) << 400;
        QTest::newRow("a server page") << creation(QStringLiteral("upload.htm"), 5) << 400;
        // Refused, never stored as "bom.bin".
        QTest::newRow("byte-order mark") << creation(QStringLiteral("\uFEFFbom.bin"), 5) << 400;
        // Conflicts with the existing "taken.zip" even though the case differs, so names are
        // compared without case.
        QTest::newRow("name taken, other case") << creation(QStringLiteral("TAKEN.zip"), 5) << 409;
        // The limit here is 1 << 20 = 1048576 bytes. One byte more is refused already at creation.
        QTest::newRow("over MaxUploadMB")
            << creation(QStringLiteral("a.bin"), (1 << 20) + 1) << 413;
        // Bytes sent with a creation must have the offset+octet-stream type like any piece does.
        QTest::newRow("bytes at creation of the wrong type")
            << post +
                   "Upload-Length: 5\r\nUpload-Metadata: " + metadataOf(QStringLiteral("a.bin")) +
                   "\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello"
            << 415;
        // The path is shaped like an id (32 hex characters, as piecesMakeTheFile shows ids are)
        // but matches no upload.
        QTest::newRow("unknown upload")
            << QByteArray("HEAD /tus/0123456789abcdef0123456789abcdef HTTP/1.1\r\n"
                          "Tus-Resumable: 1.0.0\r\n\r\n")
            << 404;
        // A percent-encoded slash must not reach a file outside the uploads. It is simply no known
        // id.
        QTest::newRow("not an upload's id")
            << QByteArray("HEAD /tus/..%2Ftaken.zip HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n\r\n")
            << 404;
        // GONE was created with a lifetime already past, so it is known and answered 410, unlike
        // unknown ids, which get 404.
        QTest::newRow("expired") << QByteArray("HEAD /tus/GONE HTTP/1.1\r\n"
                                               "Tus-Resumable: 1.0.0\r\n\r\n")
                                 << 410;
        QTest::newRow("piece of an expired upload") << piece("GONE", 0, "abc") << 410;
        // The upload is at offset 0, so a piece claiming offset 3 conflicts. The answer carries
        // the real offset, as refusals() checks.
        QTest::newRow("piece at a wrong offset") << piece("ID", 3, "abc") << 409;
        QTest::newRow("piece without offset")
            << patch + type + "Content-Length: 3\r\n\r\nabc" << 400;
        QTest::newRow("piece of the wrong type")
            << patch + "Upload-Offset: 0\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Length: 3\r\n\r\nabc"
            << 415;
        // Eleven bytes for an upload declared with ten are refused whole, so the offset stays 0.
        QTest::newRow("piece past the length") << piece("ID", 0, "0123456789A") << 413;
        // A piece must declare its length up front. A chunked body gets 411.
        QTest::newRow("piece without a length")
            << patch + type +
                   "Upload-Offset: 0\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
            << 411;
        // Only sha1 is announced in OPTIONS, so any other algorithm is a bad request.
        QTest::newRow("checksum of another algorithm")
            << piece("ID", 0, "abc", "Upload-Checksum: crc32 AAAAAA==\r\n") << 400;
        // The sha1 of "abd" against the body "abc" gives 460, and none of the three bytes are
        // kept.
        QTest::newRow("checksum that does not match")
            << piece("ID", 0, "abc",
                     "Upload-Checksum: sha1 " +
                         QCryptographicHash::hash("abd", QCryptographicHash::Sha1).toBase64() +
                         "\r\n")
            << 460;
        // A matching checksum takes the piece, so the offset becomes 3.
        QTest::newRow("checksum that matches")
            << piece("ID", 0, "abc",
                     "Upload-Checksum: sha1 " +
                         QCryptographicHash::hash("abc", QCryptographicHash::Sha1).toBase64() +
                         "\r\n")
            << 204;
        // Five of the ten bytes are taken and the offset becomes 5. The upload is not complete, so
        // nothing is counted yet.
        QTest::newRow("piece") << piece("ID", 0, "abcde") << 204;
        // Ending a running upload removes it. refusals() then expects 404 from HEAD and no working
        // file named by the id.
        QTest::newRow("ended") << QByteArray("DELETE /tus/ID HTTP/1.1\r\n"
                                             "Tus-Resumable: 1.0.0\r\n\r\n")
                               << 204;
        // GET is not part of the protocol, so the site answers it as it would any missing page.
        QTest::newRow("GET is the site's") << QByteArray("GET /tus/ID HTTP/1.1\r\n\r\n") << 404;
        QTest::newRow("POST at an upload")
            << QByteArray("POST /tus/ID HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n\r\n") << 405;
    }
    // Each row gets a fresh server holding a 10-byte "new.bin" upload and an "old.bin" upload that
    // was created already expired.
    void refusals() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        TusServer server;
        server.engine->settings().setValue(QStringLiteral("MaxUploadMB"), QStringLiteral("1"));
        server.add(QStringLiteral("taken.zip"), "mine");
        const QByteArray id = server.create(QStringLiteral("new.bin"), 10);
        QVERIFY(!id.isEmpty());
        // A negative lifetime puts the next upload's expiry in the past. The default is put back
        // right after, so later uploads live normally.
        server.tus().setLifetime(-1000);
        const QByteArray gone = server.create(QStringLiteral("old.bin"), 10);
        QVERIFY(!gone.isEmpty());
        server.tus().setLifetime(TusUploads::DefaultLifetimeMs);
        // The placeholders become the real ids. "/tus/ID" does not occur inside "/tus/GONE", so
        // the two replacements never touch each other.
        request.replace("/tus/ID", QByteArray("/tus/" + id))
            .replace("/tus/GONE", QByteArray("/tus/" + gone));

        const QByteArray answer = rawExchange(server.port, request);
        QCOMPARE(statusOf(answer), status);
        if (!request.startsWith("GET") && status != 405) // the site's answers, not the protocol's
            QCOMPARE(headerOf(answer, "Tus-Resumable"), QByteArray("1.0.0"));
        // Whatever the row does, the existing file must not change and no upload may be counted.
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("taken.zip"))), QByteArray("mine"));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
        // What a refused piece brought is not kept: the offset is what the pieces taken made.
        const QByteArray state = stateOf(server.port, id);
        // The expected offset is 5 after the "piece" row, 3 after the matching checksum, and 0
        // after every other row.
        const QByteArray expected = QTest::currentDataTag() == QByteArray("piece") ? "5"
                                    : QTest::currentDataTag() == QByteArray("checksum that matches")
                                        ? "3"
                                        : "0";
        // After DELETE the upload is gone: HEAD gives 404, and no working file carries its id.
        if (request.startsWith("DELETE")) {
            QCOMPARE(statusOf(state), 404);
            QVERIFY(!tusFiles(server.share).join(QLatin1Char(' ')).contains(QLatin1String(id)));
            return;
        }
        QCOMPARE(statusOf(state), 200);
        QCOMPARE(headerOf(state, "Upload-Offset"), expected);
        // The data file's size on disk must equal the offset reported, so refused bytes were never
        // written.
        QCOMPARE(QFileInfo(TusFiles::dataPath(server.share.path(), id)).size(),
                 expected.toLongLong());
        // A conflicting PATCH tells the client where the server really is, here the expected
        // offset.
        if (status == 409 && request.startsWith("PATCH"))
            QCOMPARE(headerOf(answer, "Upload-Offset"), expected);
    }

    // Creation, piece and state query are all refused with 403 once uploading is turned off after
    // the upload was created.
    void uploadingOffRefusesEveryRequest() {
        TusServer server;
        const QByteArray id = server.create(QStringLiteral("a.bin"), 4);
        server.engine->uploadPolicy().setUploadingAllowed(false);
        for (const QByteArray& request :
             {creation(QStringLiteral("b.bin"), 4), piece(id, 0, "abcd"),
              QByteArray("HEAD /tus/" + id + " HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n\r\n")})
            QCOMPARE(statusOf(rawExchange(server.port, request)), 403);
        QCOMPARE(tusFiles(server.share).size(), 2); // the upload waits for uploading to be on
    }

    // Pieces over several connections, the last one with the creation; HEAD answers the
    // state, never cached; the pane has one line for the start and one for the end.
    void piecesMakeTheFile() {
        // A non-ASCII name checks that metadata is carried as UTF-8 in base64. The extra ",note"
        // key without a value must be accepted, and the HEAD further down shows only the filename
        // is echoed back.
        TusServer server;
        const QString name = QStringLiteral("Fotó ünnep.jpg");
        const QByteArray bytes = bytesOfSize(300000);
        const QByteArray post = "POST /tus/ HTTP/1.1\r\nTus-Resumable: 1.0.0\r\nUpload-Length: " +
                                QByteArray::number(bytes.size()) +
                                "\r\nUpload-Metadata: " + metadataOf(name) +
                                ",note\r\nContent-Type: application/offset+octet-stream\r\n"
                                "Content-Length: 1000\r\n\r\n" +
                                bytes.left(1000);
        // The creation brings the first 1000 bytes, so the answer already reports offset 1000.
        const QByteArray created = rawExchange(server.port, post);
        QCOMPARE(statusOf(created), 201);
        QCOMPARE(headerOf(created, "Upload-Offset"), QByteArray("1000"));
        // Upload-Expires must lie more than 23 hours ahead.
        QVERIFY(QDateTime::currentDateTimeUtc().secsTo(
                    ParseHttpDate(headerOf(created, "Upload-Expires"))) > 23 * 3600);
        const QByteArray id = headerOf(created, "Location").mid(5);
        QCOMPARE(id.size(), 32);
        // Pieces start at 1000, 101000 and 201000. The last one is only 99000 bytes, so min() caps
        // the reported offset at 300000.
        for (qint64 at = 1000; at < bytes.size(); at += 100000) {
            const QByteArray answer =
                rawExchange(server.port, piece(id, at, bytes.mid(at, 100000)));
            QCOMPARE(statusOf(answer), 204);
            QCOMPARE(headerOf(answer, "Upload-Offset"),
                     QByteArray::number(std::min<qint64>(at + 100000, bytes.size())));
            // The state is checked only between pieces. Up to then the count must stay 0, so an
            // upload counts only once it is complete.
            if (at + 100000 < bytes.size()) {
                const QByteArray state = stateOf(server.port, id);
                QCOMPARE(headerOf(state, "Upload-Offset"), QByteArray::number(at + 100000));
                QCOMPARE(headerOf(state, "Upload-Length"), QByteArray::number(bytes.size()));
                QCOMPARE(headerOf(state, "Cache-Control"), QByteArray("no-store"));
                QCOMPARE(headerOf(state, "Upload-Metadata"), metadataOf(name));
                QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
            }
        }
        server.verifyReceivedOnce(name, bytes);
        const QString pane = server.activity.allText();
        QCOMPARE(pane.count(QLatin1String(ActivityTexts::Initiated)), 1);
        QCOMPARE(pane.count(QLatin1String(ActivityTexts::Complete)), 1);
        // Complete: its state stays, and it cannot be ended from the network.
        QCOMPARE(headerOf(stateOf(server.port, id), "Upload-Offset"),
                 QByteArray::number(bytes.size()));
        // Once complete, an upload can no longer be ended: DELETE gives 409 and the received file
        // stays whole.
        QCOMPARE(
            statusOf(rawExchange(server.port, "DELETE /tus/" + id +
                                                  " HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n\r\n")),
            409);
        QCOMPARE(readFileBytes(server.share.file(name)), bytes);
    }

    // A length of 0 completes at creation, so no PATCH is ever sent.
    void emptyFileIsReceivedAtCreation() {
        TusServer server;
        const QByteArray answer = rawExchange(server.port, creation(QStringLiteral("e.txt"), 0));
        QCOMPARE(statusOf(answer), 201);
        server.verifyReceivedOnce(QStringLiteral("e.txt"), {});
    }

    // A name sent decomposed is stored composed (NFC), as by every other upload.
    void nameIsStoredComposed() {
        // The name is sent as "e" followed by a combining acute accent. It must arrive
        // precomposed, and the decomposed name must not exist.
        TusServer server;
        const QByteArray answer =
            rawExchange(server.port, creation(QStringLiteral("cafe\u0301.txt"), 0));
        QCOMPARE(statusOf(answer), 201);
        server.verifyReceivedOnce(QStringLiteral("caf\u00E9.txt"), {});
        QVERIFY(!QFile::exists(server.share.file(QStringLiteral("cafe\u0301.txt"))));
    }

    // A file of the name arrives while the upload's bytes do: nothing is replaced, the bytes
    // stay under the upload, and a later empty piece gives it its name once the way is free.
    void nameTakenMeanwhileKeepsTheData() {
        // "CLIP.mp4" differs only in case, yet blocks the name. The piece is answered 409, yet its
        // 5000 bytes are kept and the offset says so.
        TusServer server;
        const QByteArray bytes = bytesOfSize(5000);
        const QByteArray id = server.create(QStringLiteral("clip.mp4"), bytes.size());
        server.add(QStringLiteral("CLIP.mp4"), "other");
        const QByteArray answer = rawExchange(server.port, piece(id, 0, bytes));
        QCOMPARE(statusOf(answer), 409);
        QCOMPARE(headerOf(answer, "Upload-Offset"), QByteArray("5000"));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("CLIP.mp4"))), QByteArray("other"));
        QCOMPARE(readFileBytes(TusFiles::dataPath(server.share.path(), id)), bytes);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(0));

        // Once the blocking file is gone, an empty piece at the full offset gives the upload its
        // name and completes it.
        QVERIFY(QFile::remove(server.share.file(QStringLiteral("CLIP.mp4"))));
        QCOMPARE(statusOf(rawExchange(server.port, piece(id, 5000, {}))), 204);
        server.verifyReceivedOnce(QStringLiteral("clip.mp4"), bytes);
    }

    // While one piece arrives, a second writer is refused; the first one's bytes all count.
    void oneWriterAtATime() {
        // The held client has sent everything but the last 5000 bytes, so 15000 of the 20000 have
        // reached the data file while it waits.
        TusServer server;
        const QByteArray bytes = bytesOfSize(20000);
        const QByteArray id = server.create(QStringLiteral("w.bin"), bytes.size());
        const QByteArray first = piece(id, 0, bytes);
        RawClient writer(server.port, {RawClient::send(first.left(first.size() - 5000)),
                                       RawClient::hold(), RawClient::send(first.right(5000))});
        QTRY_COMPARE(QFileInfo(TusFiles::dataPath(server.share.path(), id)).size(), 15000);
        // A second piece and a DELETE both get 423 while the first piece's connection is still
        // open.
        const QByteArray second = rawExchange(server.port, piece(id, 0, bytes));
        QCOMPARE(statusOf(second), 423);
        QCOMPARE(
            statusOf(rawExchange(server.port, "DELETE /tus/" + id +
                                                  " HTTP/1.1\r\nTus-Resumable: 1.0.0\r\n\r\n")),
            423);
        // Released, the first piece's last 5000 bytes arrive, completing the upload.
        writer.release();
        QCOMPARE(statusOf(writer.waitForReply()), 204);
        server.verifyReceivedOnce(QStringLiteral("w.bin"), bytes);
    }

    // A client whose connection died unnoticed asks again: the silent piece gives way, keeping
    // what it brought, and the upload goes on from there.
    void silentPieceGivesWay() {
        // The held piece stops sending. After a 400 ms wait, longer than the 300 given to
        // setStalePiece, a HEAD shows the 15000 bytes it kept.
        TusServer server;
        server.tus().setStalePiece(300);
        const QByteArray bytes = bytesOfSize(20000);
        const QByteArray id = server.create(QStringLiteral("s.bin"), bytes.size());
        const QByteArray first = piece(id, 0, bytes);
        RawClient writer(server.port,
                         {RawClient::send(first.left(first.size() - 5000)), RawClient::hold()});
        QTRY_COMPARE(QFileInfo(TusFiles::dataPath(server.share.path(), id)).size(), 15000);
        QTest::qWait(400);
        QCOMPARE(headerOf(stateOf(server.port, id), "Upload-Offset"), QByteArray("15000"));
        // The stale writer, now released, is no longer answered 204. Its connection is closed or
        // reset, and a new piece from 15000 completes the upload.
        writer.release();
        QVERIFY(!writer.waitForReply().startsWith("HTTP/1.1 204"));
        QVERIFY(writer.closedByServer() || writer.resetByServer());
        QCOMPARE(statusOf(rawExchange(server.port, piece(id, 15000, bytes.mid(15000)))), 204);
        server.verifyReceivedOnce(QStringLiteral("s.bin"), bytes);
    }

    // A piece whose connection breaks off keeps what arrived (its offset says so); one with a
    // checksum keeps nothing of it.
    void brokenPieceKeepsWhatArrived_data() {
        // Leaving out the last 20000 of 50000 bytes means 30000 arrive before the reset. Without a
        // checksum they are kept. With one, nothing can be verified, so the offset stays 0.
        QTest::addColumn<bool>("withChecksum");
        QTest::newRow("plain") << false;
        QTest::newRow("with checksum") << true;
    }
    void brokenPieceKeepsWhatArrived() {
        QFETCH(bool, withChecksum);
        TusServer server;
        const QByteArray bytes = bytesOfSize(50000);
        const QByteArray id = server.create(QStringLiteral("b.bin"), bytes.size());
        const QByteArray checksum =
            withChecksum
                ? "Upload-Checksum: sha1 " +
                      QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toBase64() + "\r\n"
                : QByteArray();
        const QByteArray request = piece(id, 0, bytes, checksum);
        RawClient cut(server.port, {RawClient::send(request.left(request.size() - 20000)),
                                    RawClient::pause(300), RawClient::reset()});
        cut.waitForReply();
        const qint64 kept = withChecksum ? 0 : 30000;
        // QTRY because the server learns of the reset only after it happens.
        QTRY_COMPARE(headerOf(stateOf(server.port, id), "Upload-Offset"), QByteArray::number(kept));
        QCOMPARE(QFileInfo(TusFiles::dataPath(server.share.path(), id)).size(), kept);
        QCOMPARE(statusOf(rawExchange(server.port, piece(id, kept, bytes.mid(kept)))), 204);
        server.verifyReceivedOnce(QStringLiteral("b.bin"), bytes);
    }

    // Debian's tus client sends half of 200 MB and stops; a new client asks the offset and
    // sends the rest: once with the server running on, once after it was ended and started
    // again on the same share folder.
    void clientResumesFromTheServersOffset_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same run") << false;
        QTest::newRow("after a restart") << true;
    }
    // Skips unless the interpreter exists and can import tusclient. MaxUploadMB 4096 admits the
    // 209727545-byte file, and pieces are 8 MiB.
    void clientResumesFromTheServersOffset() {
        QFETCH(bool, restart);
        if (!QFileInfo::exists(python()) ||
            !runTool(python(), {QStringLiteral("-c"), QStringLiteral("import tusclient")})
                    .exitCode == 0)
            QSKIP("Debian's python3-tuspy is not installed");
        TusServer server;
        server.engine->settings().setValue(QStringLiteral("MaxUploadMB"), QStringLiteral("4096"));
        TempFolder source;
        const qint64 size = 200LL * 1024 * 1024 + 12345;
        const QByteArray bytes = bytesOfSize(size);
        const QString file = source.write(QStringLiteral("video"), bytes);
        const QString name = QStringLiteral("holiday video.mp4");
        const qint64 chunk = 8 << 20;

        // The client stops at or after half the size, on a piece boundary, so its offset may lie
        // above size / 2 but below the whole.
        const TusClientRun first = runTusClient(server.port, file, name, chunk, size / 2);
        QVERIFY2(first.ok, first.err.constData());
        QVERIFY(first.offset >= size / 2 && first.offset < size);
        // The id is the last path segment of the upload URL the client printed.
        const QByteArray id = first.url.section(QLatin1Char('/'), -1).toLatin1();
        // After a restart the port may change, so the HEAD and the second run use server.port
        // afresh. The count must still be 0, because the upload is not complete.
        if (restart) {
            server.restart();
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(server.engine->counters().uploadCount(), qint64(0));
        }
        const QByteArray state = stateOf(server.port, id);
        QCOMPARE(headerOf(state, "Upload-Offset"), QByteArray::number(first.offset));

        // The second run gets the upload's URL on the new port and must end at the full size.
        const TusClientRun second = runTusClient(
            server.port, file, name, chunk, 0,
            QStringLiteral("http://127.0.0.1:%1/tus/%2").arg(server.port).arg(QLatin1String(id)));
        QVERIFY2(second.ok, second.err.constData());
        QCOMPARE(second.offset, size);
        QCOMPARE(QFileInfo(server.share.file(name)).size(), size);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
        server.verifyReceivedOnce(name, bytes);
    }

    // The upload page in Chromium: the network goes away mid-way and comes back, then the page
    // is reloaded mid-way and the file chosen again; the upload goes on each time from where
    // the server is, and the file arrives whole, far from sent twice.
    void chromiumPageResumesAfterCutAndReload() {
        // Skips when no chromium is on the PATH. The script prints three lines: the first tells of
        // the offline wait, the last of the file received.
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            QSKIP("chromium is not installed");
        TusServer server;
        server.engine->settings().setValue(QStringLiteral("MaxUploadMB"), QStringLiteral("4096"));
        TempFolder source;
        TempFolder profile;
        const QByteArray bytes = bytesOfSize(40 * 1024 * 1024 + 3, 9);
        const QString name = QStringLiteral("clip ä.bin");
        const QString path = source.write(name, bytes);
        const ToolRun run =
            runTool(python(),
                    {QStringLiteral(TAVLO_SOURCE_DIR "/tests/core/browser_tus_resume.py"), chromium,
                     server.url(QStringLiteral("upload.htm")), profile.path(), path},
                    240000);
        QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
        const QStringList lines =
            QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("offline\twaiting for the connection"));
        QCOMPARE(lines[2], name + QStringLiteral("\treceived"));
        server.verifyReceivedOnce(name, bytes);
        // Every piece's head is in the server log with its length.
        const QByteArray log = server.serverLog();
        qint64 sent = 0;
        int pieces = 0;
        // Each PATCH head in the server log adds its Content-Length to the total. 16 is the length
        // of "Content-Length: ".
        for (qsizetype at = log.indexOf("PATCH /tus/"); at >= 0;
             at = log.indexOf("PATCH /tus/", at + 1)) {
            const qsizetype end = log.indexOf("\r\n\r\n", at);
            const QByteArray head = log.mid(at, end - at);
            const qsizetype length = head.indexOf("Content-Length: ");
            QVERIFY(length > 0);
            sent += head.mid(length + 16, head.indexOf("\r\n", length) - length - 16).toLongLong();
            ++pieces;
        }
        // Resuming must send at least the file and less than twice it. A single POST means the
        // reload went on with the same upload instead of creating a new one.
        QVERIFY2(sent >= bytes.size() && sent < 2 * bytes.size(),
                 qPrintable(QStringLiteral("%1 bytes in %2 pieces").arg(sent).arg(pieces)));
        QCOMPARE(log.count("POST /tus/ "), 1);
    }
};

TAVLO_TEST_MAIN_CORE(TestTusUploads)
#include "test_tus_uploads.moc"

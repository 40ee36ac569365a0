#include "ChunkedSender.h"
#include "DavFreshFiles.h"
#include "DavTestSupport.h"
#include "EntryLines.h"
#include "FileTypes.h"
#include "HttpAnswer.h"
#include "ServingFixture.h"
#include "TestClock.h"

#include <QSet>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace serving;
using namespace davtest;

namespace {
QByteArray request(const QByteArray& method, const QByteArray& path, const QByteArray& headers,
                   const QByteArray& body = {}) {
    // One request per connection: the exchange ends when the server closes.
    return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
           (body.isEmpty() ? QByteArray()
                           : "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
           "\r\n" + body;
}

// A Content-Length line, also for an empty body.
QByteArray contentLength(const QByteArray& body) {
    return body.isEmpty() ? QByteArray("Content-Length: 0\r\n") : QByteArray();
}

HttpReplyParts exchange(quint16 port, const QByteArray& bytes) {
    return parseReply(rawExchange(port, bytes));
}

// The responses of a PROPFIND, the answer checked to be a complete multistatus.
QList<Response> propfind(quint16 port, const QByteArray& path, const QByteArray& depth,
                         const QByteArray& body = {}) {
    const HttpReplyParts reply =
        exchange(port, request("PROPFIND", path, "Depth: " + depth + "\r\n", body));
    bool complete = false;
    bool wellFormed = false;
    const QList<Response> out = responses(dechunked(reply.body, &complete), &wellFormed);
    if (reply.status != 207 || headerValue(reply, "Transfer-Encoding") != "chunked" || !complete ||
        !wellFormed)
        qWarning() << "not a complete multistatus:" << reply.status << reply.head;
    return reply.status == 207 && complete && wellFormed ? out : QList<Response>();
}

// files_blank.htm as a pipe: a reading of the share folder waits at it until release() gives
// it the template's bytes (a regular file again from then on).
class HeldTemplate {
public:
    explicit HeldTemplate(const QString& path) : path_(path), bytes_(readFileBytes(path)) {
        held_ = QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    bool held() const { return held_; }
    // Waits (the event loop running) until the reading opens the pipe, then feeds it.
    bool release() {
        const QByteArray name = QFile::encodeName(path_);
        int fd = -1;
        for (int waited = 0; fd < 0 && waited < 10000; waited += 5) {
            fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                QTest::qWait(5);
        }
        if (fd < 0)
            return false;
        QFile::remove(path_);
        QFile file(path_);
        const bool replaced =
            file.open(QIODevice::WriteOnly) && file.write(bytes_) == bytes_.size();
        ::fcntl(fd, F_SETFL, 0);
        const bool fed = ::write(fd, bytes_.constData(), size_t(bytes_.size())) == bytes_.size();
        ::close(fd);
        return replaced && fed;
    }

private:
    QString path_;
    QByteArray bytes_;
    bool held_ = false;
};

// The same from another loopback address than 127.0.0.1: another client's machine.
HttpReplyParts exchangeFrom(const QString& address, quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(address)))
        return {};
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(bytes);
    QByteArray raw;
    QElapsedTimer t;
    t.start();
    // The server runs in this thread: the client reads from the event loop.
    while (socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < 10000) {
        QTest::qWait(5);
        raw += socket.readAll();
    }
    return parseReply(raw + socket.readAll());
}

const QByteArray propAll =
    "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\"><D:allprop/></D:propfind>";

// A share with pages, offered files, and what must never be listed: a dot-file, a hidden type,
// an upload still arriving and a name the site refuses.
void fillShare(Server& server) {
    server.share.write(QStringLiteral("song.mp3"), bytesOfSize(3000));
    server.share.write(QStringLiteral("Café Ünï x.txt"), "text");
    server.share.write(QStringLiteral("about.htm"), page("About"));
    server.share.write(QStringLiteral(".hidden.zip"), "dot");
    server.share.write(QStringLiteral("secret.key"), "key");
    server.share.write(QStringLiteral(".tavlo-upload-abc123"), "half");
    server.share.write(QStringLiteral("a|b.zip"), "pipe");
    FileTypes& types = server.parts->content.fileTypes();
    server.reload();
    types.row(types.find(QStringLiteral("KEY"))).flag = FileTypes::Hidden;
    server.reload();
}
} // namespace

// The share for clients that mount it, over raw connections: what OPTIONS and PROPFIND answer,
// that a listing holds exactly what the site serves with the facts a GET gives, and that a long
// listing leaves the event loop and memory alone.
class TestDavProtocol : public QObject {
    Q_OBJECT

private slots:
    void statuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("uploading");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expected"); // in the head or body
        const QByteArray d1 = "Depth: 1\r\n";
        const QByteArray readAllow = "Allow: GET, HEAD, OPTIONS, PROPFIND\r\n";
        QTest::newRow("OPTIONS the root") << request("OPTIONS", "/", {}) << false << 200
                                          << "DAV: 1, 2\r\nMS-Author-Via: DAV\r\n" + readAllow;
        QTest::newRow("OPTIONS a missing name")
            << request("OPTIONS", "/none.zip", {}) << false << 200 << QByteArray("DAV: 1, 2\r\n");
        QTest::newRow("OPTIONS the server")
            << request("OPTIONS", "*", {}) << false << 200 << QByteArray("DAV: 1, 2\r\n");
        QTest::newRow("OPTIONS uploads while off")
            << request("OPTIONS", "/upload/a.zip", {}) << false << 200 << readAllow;
        QTest::newRow("OPTIONS uploads while on")
            << request("OPTIONS", "/upload/a.zip", {}) << true << 200
            << QByteArray("Allow: PUT, GET, HEAD, OPTIONS, PROPFIND, PROPPATCH, LOCK, UNLOCK\r\n");
        QTest::newRow("OPTIONS the root while on")
            << request("OPTIONS", "/", {}) << true << 200
            << QByteArray("Allow: GET, HEAD, OPTIONS, PROPFIND, PROPPATCH, PUT, LOCK, UNLOCK\r\n");
        QTest::newRow("no depth") << request("PROPFIND", "/", {}) << false << 403
                                  << QByteArray("propfind-finite-depth");
        QTest::newRow("infinite depth") << request("PROPFIND", "/", "Depth: infinity\r\n") << false
                                        << 403 << QByteArray("propfind-finite-depth");
        QTest::newRow("depth 2") << request("PROPFIND", "/", "Depth: 2\r\n") << false << 400
                                 << QByteArray();
        QTest::newRow("not XML") << request("PROPFIND", "/", d1, "<D:propfind") << false << 400
                                 << QByteArray();
        QTest::newRow("another element")
            << request("PROPFIND", "/", d1, "<a xmlns=\"DAV:\"><allprop/></a>") << false << 400
            << QByteArray();
        QTest::newRow("a DTD") << request("PROPFIND", "/", d1,
                                          "<!DOCTYPE p [<!ENTITY e \"x\">]>"
                                          "<D:propfind xmlns:D=\"DAV:\"><D:allprop/></D:propfind>")
                               << false << 400 << QByteArray();
        QTest::newRow("an external entity")
            << request("PROPFIND", "/", d1,
                       "<!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                       "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:x>&e;</D:x></D:prop></D:propfind>")
            << false << 400 << QByteArray();
        QTest::newRow("elements nested deep")
            << request("PROPFIND", "/", d1,
                       "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:a>" +
                           QByteArray("<b>").repeated(100000))
            << false << 400 << QByteArray();
        QTest::newRow("two choices")
            << request("PROPFIND", "/", d1,
                       "<D:propfind xmlns:D=\"DAV:\"><D:allprop/><D:propname/></D:propfind>")
            << false << 400 << QByteArray();
        QTest::newRow("chunked body")
            << request("PROPFIND", "/", d1 + "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n"
            << false << 411 << QByteArray();
        QTest::newRow("body over the limit")
            << request("PROPFIND", "/", d1 + "Content-Length: 1048577\r\n") << false << 413
            << QByteArray();
        QTest::newRow("bad length") << request("PROPFIND", "/", d1 + "Content-Length: 1x\r\n")
                                    << false << 400 << QByteArray();
        QTest::newRow("missing name")
            << request("PROPFIND", "/none.zip", d1) << false << 404 << QByteArray();
        QTest::newRow("folder part")
            << request("PROPFIND", "/song.mp3/x", d1) << false << 404 << QByteArray();
        QTest::newRow("dot-file") << request("PROPFIND", "/.hidden.zip", d1) << false << 404
                                  << QByteArray();
        QTest::newRow("upload arriving")
            << request("PROPFIND", "/.tavlo-upload-abc123", d1) << false << 404 << QByteArray();
        QTest::newRow("hidden type")
            << request("PROPFIND", "/secret.key", d1) << false << 404 << QByteArray();
        QTest::newRow("refused name")
            << request("PROPFIND", "/a%7Cb.zip", d1) << false << 404 << QByteArray();
        // Writing: only while uploading is allowed, only new names, never a delete or rename.
        const QByteArray lockBody =
            "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
            "</D:lockscope><D:locktype><D:write/></D:locktype><D:owner>me</D:owner></D:lockinfo>";
        const QByteArray patchBody =
            "<D:propertyupdate xmlns:D=\"DAV:\" xmlns:Z=\"urn:schemas-microsoft-com:\"><D:set>"
            "<D:prop><Z:Win32LastModifiedTime>Sun, 13 Dec 2026 10:00:00 GMT"
            "</Z:Win32LastModifiedTime></D:prop></D:set></D:propertyupdate>";
        QTest::newRow("PUT while off")
            << request("PUT", "/new.txt", {}, "new") << false << 403 << QByteArray();
        QTest::newRow("PUT a new name")
            << request("PUT", "/new%20one.txt", {}, "new") << true << 201 << QByteArray();
        QTest::newRow("PUT an existing name")
            << request("PUT", "/SONG.mp3", {}, "new") << true << 409 << QByteArray();
        QTest::newRow("PUT a hidden name")
            << request("PUT", "/.x.txt", {}, "new") << true << 400 << QByteArray();
        QTest::newRow("PUT into a folder")
            << request("PUT", "/d/x.txt", {}, "new") << true << 400 << QByteArray();
        QTest::newRow("PUT without length")
            << request("PUT", "/new.txt", "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n"
            << true << 411 << QByteArray();
        for (const QByteArray method : {"DELETE", "MOVE", "COPY", "MKCOL"}) {
            QTest::addRow("%s while on", method.constData())
                << request(method, "/song.mp3", "Destination: /x.mp3\r\n") << true << 403
                << QByteArray();
        }
        QTest::newRow("LOCK while off")
            << request("LOCK", "/new.txt", {}, lockBody) << false << 403 << QByteArray();
        QTest::newRow("LOCK a new name")
            << request("LOCK", "/new.txt", "Timeout: Second-60\r\n", lockBody) << true << 200
            << QByteArray("Lock-Token: <opaquelocktoken:");
        QTest::newRow("LOCK the share")
            << request("LOCK", "/", {}, lockBody) << true << 403 << QByteArray();
        QTest::newRow("LOCK a hidden type")
            << request("LOCK", "/secret.key", {}, lockBody) << true << 403 << QByteArray();
        QTest::newRow("shared LOCK")
            << request("LOCK", "/new.txt", {}, QByteArray(lockBody).replace("exclusive", "shared"))
            << true << 412 << QByteArray();
        QTest::newRow("refresh of no lock")
            << request("LOCK", "/song.mp3", "If: (<opaquelocktoken:x>)\r\n") << true << 412
            << QByteArray();
        QTest::newRow("UNLOCK of no lock")
            << request("UNLOCK", "/song.mp3", "Lock-Token: <opaquelocktoken:x>\r\n") << true << 409
            << QByteArray();
        QTest::newRow("PROPPATCH while off")
            << request("PROPPATCH", "/song.mp3", {}, patchBody) << false << 403 << QByteArray();
        QTest::newRow("PROPPATCH times")
            << request("PROPPATCH", "/song.mp3", {}, patchBody) << true << 207
            << QByteArray("<D:status>HTTP/1.1 200 OK</D:status>");
        QTest::newRow("PROPPATCH a standard property")
            << request(
                   "PROPPATCH", "/song.mp3", {},
                   QByteArray(patchBody).replace("</D:prop>", "<D:getetag>x</D:getetag></D:prop>"))
            << true << 207 << QByteArray("HTTP/1.1 424 Failed Dependency");
        QTest::newRow("PROPPATCH a missing name")
            << request("PROPPATCH", "/none.txt", {}, patchBody) << true << 404 << QByteArray();
        QTest::newRow("a file, any case")
            << request("PROPFIND", "/SONG.MP3", "Depth: 0\r\n") << false << 207
            << QByteArray("<D:href>/song.mp3</D:href>");
    }
    void statuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, uploading);
        QFETCH(int, status);
        QFETCH(QByteArray, expected);
        Server server;
        fillShare(server);
        server.engine->uploadPolicy().setUploadingAllowed(uploading);
        const QByteArray raw = rawExchange(server.port, bytes, 30000);
        const HttpReplyParts reply = parseReply(raw);
        QCOMPARE(reply.status, status);
        QVERIFY2(raw.contains(expected), raw.left(2000).constData());
    }

    // A lock on a new name makes no file; whoever does not hold it cannot write the name or lock
    // it; its holder can, and can refresh and release it; an expired lock frees the name.
    void locksGuardNewNames() {
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        const QByteArray body =
            "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
            "<D:locktype><D:write/></D:locktype><D:owner><D:href>me</D:href></D:owner></"
            "D:lockinfo>";
        const HttpReplyParts locked =
            exchange(server.port, request("LOCK", "/New.txt", "Timeout: Second-60\r\n", body));
        QCOMPARE(locked.status, 200);
        const QByteArray token = headerValue(locked, "Lock-Token");
        QVERIFY(token.startsWith("<opaquelocktoken:") &&
                locked.body.contains(token.mid(1, token.size() - 2)));
        QVERIFY(locked.body.contains("<D:timeout>Second-60</D:timeout>"));
        QVERIFY(!QFileInfo::exists(server.share.file(QStringLiteral("New.txt"))));
        QCOMPARE(exchange(server.port, request("PROPFIND", "/new.txt", "Depth: 0\r\n")).status,
                 404);

        QCOMPARE(exchange(server.port, request("LOCK", "/NEW.TXT", {}, body)).status, 423);
        QCOMPARE(exchange(server.port, request("PUT", "/new.txt", {}, "theirs")).status, 423);
        QCOMPARE(exchange(server.port,
                          request("PUT", "/new.txt", "If: (<opaquelocktoken:x>)\r\n", "theirs"))
                     .status,
                 423);
        QCOMPARE(
            exchange(server.port, request("PUT", "/New.txt", "If: (" + token + ")\r\n", "mine"))
                .status,
            201);
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("New.txt"))), QByteArray("mine"));
        // The file lists its lock now; a refresh keeps it.
        const QList<Response> listed = propfind(server.port, "/New.txt", "0");
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed[0].raw.value(QStringLiteral("lockdiscovery")).contains(u"<activelock>"));
        QCOMPARE(
            exchange(server.port, request("LOCK", "/New.txt", "If: (" + token + ")\r\n")).status,
            200);
        QCOMPARE(
            exchange(server.port, request("UNLOCK", "/New.txt", "Lock-Token: " + token + "\r\n"))
                .status,
            204);
        QVERIFY(propfind(server.port, "/New.txt", "0")[0]
                    .raw.value(QStringLiteral("lockdiscovery"))
                    .isEmpty());

        // A lock whose timeout has passed is gone.
        TestClock clock;
        QCOMPARE(exchange(server.port, request("LOCK", "/brief.txt", "Timeout: Second-1\r\n", body))
                     .status,
                 200);
        clock.advance(999);
        QCOMPARE(exchange(server.port, request("PUT", "/brief.txt", {}, "x")).status, 423);
        clock.advance(2);
        QCOMPARE(exchange(server.port, request("PUT", "/brief.txt", {}, "x")).status, 201);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(2));
    }

    // A file put is there for the share's clients at once, before the reading of the folder that
    // lists it in files.htm has ended: listed and served, and its name taken in any case. One of
    // a hidden type is not offered, but its name is taken all the same, for puts and locks.
    void putFileIsThereBeforeTheFolderIsRead() {
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        FileTypes& types = server.parts->content.fileTypes();
        QVERIFY(types.addShown(QStringLiteral("KEY")));
        types.row(types.find(QStringLiteral("KEY"))).flag = FileTypes::Hidden;
        HeldTemplate blank(server.share.file(QStringLiteral("files_blank.htm")));
        QVERIFY(blank.held());
        QCOMPARE(exchange(server.port, request("PUT", "/Fresh.txt", {}, "fresh")).status, 201);
        QCOMPARE(exchange(server.port, request("PUT", "/data.key", {}, "key")).status, 201);
        QVERIFY(server.parts->content.reloadPending());

        // (A listing of the whole share would read the held template as a page.)
        const QList<Response> listed = propfind(server.port, "/fresh.TXT", "0");
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].href, QByteArray("/Fresh.txt"));
        QVERIFY(server.parts->served.offeredFileNames().contains(QStringLiteral("FRESH.TXT")));
        const HttpReplyParts got = exchange(server.port, request("GET", "/fresh.txt", {}));
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, QByteArray("fresh"));
        QCOMPARE(exchange(server.port, request("PUT", "/FRESH.TXT", {}, "other")).status, 409);
        const QByteArray lock =
            "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
            "<D:locktype><D:write/></D:locktype></D:lockinfo>";
        QCOMPARE(exchange(server.port, request("GET", "/data.key", {})).status, 404);
        QCOMPARE(exchange(server.port, request("PUT", "/Data.Key", {}, "other")).status, 409);
        QCOMPARE(exchange(server.port, request("LOCK", "/DATA.KEY", {}, lock)).status, 403);
        QVERIFY(server.parts->content.reloadPending());

        QVERIFY(blank.release());
        QVERIFY(server.filesPage().contains(
            FilesEntryLine(QStringLiteral("127.0.0.1"), QStringLiteral("FRESH.TXT"))));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("Fresh.txt"))),
                 QByteArray("fresh"));
        QCOMPARE(server.engine->counters().uploadCount(), qint64(2));
    }

    // A page's length is what a GET of it sends, which is not always the file's size: line ends
    // completed, upload links shown while uploading is on. A page whose file changes, or the
    // setting, gets its new length at once.
    void pageLengthsFollowTheServedText() {
        TestClock clock;
        Server server;
        const QByteArray linked = "<html>\n<p>Hi</p>\n<!--upload-link <a href=/upload.htm>Send</a>"
                                  " -->\n</html>";
        server.add(QStringLiteral("linked.htm"), linked);
        // Lengths are kept only for a file that has not changed for a while.
        clock.advance(10000);
        const auto lengths = [&] {
            const QList<Response> listed = propfind(server.port, "/linked.htm", "0");
            const HttpReplyParts got = exchange(server.port, request("GET", "/linked.htm", {}));
            return qMakePair(listed.value(0).found.value(QStringLiteral("getcontentlength")),
                             QString::number(got.body.size()));
        };
        for (const bool uploading : {false, true, false}) {
            server.engine->uploadPolicy().setUploadingAllowed(uploading);
            const auto [listed, sent] = lengths();
            QCOMPARE(listed, sent);
            QVERIFY(listed.toLongLong() != linked.size());
        }
        server.share.write(QStringLiteral("linked.htm"), linked + "\n<p>More</p>");
        const auto [listed, sent] = lengths();
        QCOMPARE(listed, sent);
        QCOMPARE(listed.toLongLong(),
                 linked.size() + 12 + 2); // the added line, and CR LF at the end
    }

    // Windows and Finder make a new file with an empty PUT and then PUT its content: the client
    // that made the empty file may replace it once; nobody else, and nothing else, ever.
    void emptyFileReplacedOnceByItsMaker_data() {
        QTest::addColumn<QByteArray>("lockAt"); // "before" the empty PUT, "between", or "none"
        QTest::addColumn<QByteArray>("first");  // the first PUT's body
        QTest::addColumn<QString>("from");      // the content's address
        QTest::addColumn<bool>("emptyTwice");   // a second empty PUT before the content
        QTest::addColumn<int>("status");        // of the content's PUT
        const QString same = QStringLiteral("127.0.0.1");
        const QString other = QStringLiteral("127.0.0.2");
        QTest::newRow("under its lock")
            << QByteArray("before") << QByteArray() << same << false << 200;
        QTest::newRow("locked after the empty file")
            << QByteArray("between") << QByteArray() << same << false << 200;
        QTest::newRow("unlocked, within the grace")
            << QByteArray("none") << QByteArray() << same << false << 200;
        QTest::newRow("another address")
            << QByteArray("none") << QByteArray() << other << false << 409;
        QTest::newRow("file not empty")
            << QByteArray("none") << QByteArray("x") << same << false << 409;
        QTest::newRow("replaced once only")
            << QByteArray("none") << QByteArray() << same << true << 409;
    }
    void emptyFileReplacedOnceByItsMaker() {
        QFETCH(QByteArray, lockAt);
        QFETCH(QByteArray, first);
        QFETCH(QString, from);
        QFETCH(bool, emptyTwice);
        QFETCH(int, status);
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        QByteArray ifToken;
        const auto lock = [&] {
            const HttpReplyParts locked = exchange(
                server.port, request("LOCK", "/Report.doc", {},
                                     "<D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
                                     "</D:lockscope><D:locktype><D:write/></D:locktype>"
                                     "</D:lockinfo>"));
            QCOMPARE(locked.status, 200);
            ifToken = "If: (" + headerValue(locked, "Lock-Token") + ")\r\n";
        };
        if (lockAt == "before")
            lock();
        QCOMPARE(exchange(server.port,
                          request("PUT", "/Report.doc", ifToken + contentLength(first), first))
                     .status,
                 201);
        if (emptyTwice) {
            QCOMPARE(exchange(server.port,
                              request("PUT", "/Report.doc", ifToken + contentLength({}), {}))
                         .status,
                     200);
        }
        if (lockAt == "between")
            lock();
        const QByteArray content = bytesOfSize(70000);
        const HttpReplyParts put =
            exchangeFrom(from, server.port, request("PUT", "/Report.doc", ifToken, content));
        QCOMPARE(put.status, status);
        const QString path = server.share.file(QStringLiteral("Report.doc"));
        QCOMPARE(readFileBytes(path), status == 200 ? content : first);
        // One file arrived, in one or two steps; the listing has its length.
        QCOMPARE(server.engine->counters().uploadCount(), qint64(1));
        QCOMPARE(propfind(server.port, "/Report.doc", "0")
                     .value(0)
                     .found.value(QStringLiteral("getcontentlength"))
                     .toLongLong(),
                 QFileInfo(path).size());
        QCOMPARE(QDir(server.share.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral(".tavlo-upload")),
                 QStringList());
    }

    // Who may replace an empty file it made, and until when.
    void freshFileRules_data() {
        QTest::addColumn<QByteArray>("madeUnder"); // the lock the empty file was made under
        QTest::addColumn<QString>("address");      // of the replacing PUT; "A" made it
        QTest::addColumn<QByteArray>("heldLock");  // the name's lock at the replacing PUT
        QTest::addColumn<qint64>("after");         // milliseconds after it was made
        QTest::addColumn<bool>("allowed");
        const qint64 grace = DavFreshFiles::GraceMs;
        QTest::newRow("same address, within the grace")
            << QByteArray() << "A" << QByteArray() << grace << true;
        QTest::newRow("same address, after the grace")
            << QByteArray() << "A" << QByteArray() << grace + 1 << false;
        QTest::newRow("another address")
            << QByteArray() << "B" << QByteArray() << qint64(10) << false;
        QTest::newRow("locked since, same address")
            << QByteArray() << "A" << QByteArray("t2") << qint64(10) << true;
        QTest::newRow("locked since, another address")
            << QByteArray() << "B" << QByteArray("t2") << qint64(10) << false;
        QTest::newRow("its lock, still held, long after")
            << QByteArray("t1") << "B" << QByteArray("t1") << 20 * grace << true;
        QTest::newRow("its lock, released, within the grace")
            << QByteArray("t1") << "A" << QByteArray() << qint64(10) << true;
        QTest::newRow("its lock, released, after the grace")
            << QByteArray("t1") << "A" << QByteArray() << grace + 1 << false;
        QTest::newRow("another lock, another address")
            << QByteArray("t1") << "B" << QByteArray("t2") << qint64(10) << false;
    }
    void freshFileRules() {
        QFETCH(QByteArray, madeUnder);
        QFETCH(QString, address);
        QFETCH(QByteArray, heldLock);
        QFETCH(qint64, after);
        QFETCH(bool, allowed);
        DavFreshFiles fresh;
        const qint64 start = 1000000;
        fresh.created(QStringLiteral("Report.doc"), QStringLiteral("A"), madeUnder, start);
        QCOMPARE(
            fresh.takeReplacement(QStringLiteral("REPORT.DOC"), address, heldLock, start + after),
            allowed);
        // Once at most.
        QVERIFY(
            !fresh.takeReplacement(QStringLiteral("Report.doc"), address, heldLock, start + after));
    }

    // Depth 1 lists exactly what the site serves, each with what a GET of it answers.
    void listingMatchesWhatGetServes() {
        Server server;
        fillShare(server);
        const QList<Response> listed = propfind(server.port, "/", "1", propAll);
        QSet<QByteArray> hrefs;
        for (const Response& r : listed)
            hrefs.insert(r.href);
        const QSet<QByteArray> expected = {
            "/",          "/index.htm",    "/files_blank.htm",
            "/files.htm", "/notfound.htm", "/full.htm",
            "/about.htm", "/song.mp3",     "/Caf%C3%A9%20%C3%9Cn%C3%AF%20x.txt"};
        QCOMPARE(hrefs, expected);
        QCOMPARE(listed.size(), expected.size());
        for (const Response& r : listed) {
            if (r.href == "/") {
                QCOMPARE(r.raw.value(QStringLiteral("resourcetype")),
                         QStringLiteral("<collection>"));
                QVERIFY(!r.found.contains(QStringLiteral("quota-available-bytes")));
                continue;
            }
            const HttpReplyParts got = exchange(server.port, request("GET", r.href, {}));
            QCOMPARE(got.status, 200);
            QCOMPARE(r.found.value(QStringLiteral("getcontentlength")).toLongLong(),
                     got.body.size());
            QCOMPARE(r.found.value(QStringLiteral("getcontenttype")).toLatin1(),
                     headerValue(got, "Content-Type"));
            QCOMPARE(r.found.value(QStringLiteral("getetag")).toLatin1(), headerValue(got, "ETag"));
            QCOMPARE(r.raw.value(QStringLiteral("resourcetype")), QString());
            QVERIFY(r.found.contains(QStringLiteral("creationdate")));
            QVERIFY(r.raw.value(QStringLiteral("supportedlock")).contains(u"<exclusive>"));
            const QString displayName = r.found.value(QStringLiteral("displayname"));
            QCOMPARE(QByteArray('/' + QUrl::toPercentEncoding(displayName)), r.href);
            if (r.href.endsWith(".htm"))
                continue; // a page's answer carries no time or entity tag
            QCOMPARE(ParseHttpDate(r.found.value(QStringLiteral("getlastmodified")).toLatin1()),
                     ParseHttpDate(headerValue(got, "Last-Modified")));
        }
        // A listing does not count as a download.
        QCOMPARE(server.engine->counters().downloadCount(), qint64(2));
    }

    // Named properties, the names alone, and the share's quota asked by name.
    void namedPropertiesAndNames() {
        Server server;
        fillShare(server);
        const QList<Response> root = propfind(
            server.port, "/", "0",
            "<D:propfind xmlns:D=\"DAV:\" xmlns:Z=\"urn:z\"><D:prop><D:quota-available-bytes/>"
            "<D:quota-used-bytes/><D:getetag/><Z:color/></D:prop></D:propfind>");
        QCOMPARE(root.size(), 1);
        QVERIFY(root[0].found.value(QStringLiteral("quota-available-bytes")).toLongLong() > 0);
        QVERIFY(root[0].found.value(QStringLiteral("quota-used-bytes")).toLongLong() > 0);
        QCOMPARE(root[0].missing,
                 QList<QString>({QStringLiteral("getetag"), QStringLiteral("color")}));

        const QList<Response> names = propfind(server.port, "/song.mp3", "1",
                                               "<propfind xmlns=\"DAV:\"><propname/></propfind>");
        QCOMPARE(names.size(), 1);
        QVERIFY(names[0].found.contains(QStringLiteral("getetag")));
        QVERIFY(names[0].found.contains(QStringLiteral("lockdiscovery")));
        QVERIFY(!names[0].found.contains(QStringLiteral("quota-used-bytes")));
        for (const QString& value : names[0].found)
            QVERIFY(value.isEmpty());
        // An empty body asks for every property.
        const QList<Response> all = propfind(server.port, "/song.mp3", "0");
        QCOMPARE(all.size(), 1);
        QCOMPARE(all[0].found.value(QStringLiteral("getcontentlength")), QStringLiteral("3000"));
    }

    // GET and HEAD send the entity tag and answer a client that has the file with 304.
    void entityTags_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("ifNoneMatch"); // "TAG" stands for the file's tag
        QTest::addColumn<int>("status");
        QTest::newRow("GET, same tag") << QByteArray("GET") << QByteArray("TAG") << 304;
        QTest::newRow("HEAD, same tag") << QByteArray("HEAD") << QByteArray("TAG") << 304;
        QTest::newRow("weak, in a list") << QByteArray("GET") << QByteArray("\"x\", W/TAG") << 304;
        QTest::newRow("any") << QByteArray("GET") << QByteArray("*") << 304;
        QTest::newRow("another tag") << QByteArray("GET") << QByteArray("\"1-2\"") << 200;
    }
    void entityTags() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, ifNoneMatch);
        QFETCH(int, status);
        Server server;
        server.add(QStringLiteral("song.mp3"), bytesOfSize(3000));
        const QByteArray tag =
            headerValue(exchange(server.port, request("HEAD", "/song.mp3", {})), "ETag");
        QVERIFY(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 4);
        const QByteArray raw = rawExchange(
            server.port, request(method, "/song.mp3",
                                 "If-None-Match: " + ifNoneMatch.replace("TAG", tag) + "\r\n"));
        const HttpReplyParts reply = parseReply(raw);
        QCOMPARE(reply.status, status);
        QCOMPARE(headerValue(reply, "ETag"), tag);
        if (status == 304) {
            QVERIFY(reply.body.isEmpty());
            QCOMPARE(server.engine->counters().downloadCount(), qint64(0));
        }
    }

    // A listing of many files goes out as the client takes it: while a client reads nothing,
    // the server holds at most a bounded queue for it and answers everyone else; once it reads,
    // it gets every name.
    void longListingStreams() {
        Server server;
        constexpr int count = 10000;
        for (int i = 0; i < count; ++i)
            server.share.write(QStringLiteral("file %1.bin").arg(i, 5, 10, QLatin1Char('0')), "x");
        server.reload();
        QTcpSocket slow;
        slow.setReadBufferSize(16 * 1024); // the rest waits in the system's buffers
        slow.connectToHost(QHostAddress::LocalHost, server.port);
        QVERIFY(slow.waitForConnected(5000));
        slow.write(request("PROPFIND", "/", "Depth: 1\r\n", propAll));
        // Once the system's buffers are full, the answer waits in the server's queue: sampled
        // for a while from then on.
        qint64 mostQueued = 0;
        QElapsedTimer t;
        t.start();
        qint64 fullAt = -1;
        while (t.elapsed() < 60000 && (fullAt < 0 || t.elapsed() < fullAt + 1000)) {
            QTest::qWait(10);
            for (int i = 1; i <= server.pool().slotCount(); ++i)
                mostQueued = std::max(mostQueued, server.pool().slot(i)->bytesQueued());
            if (mostQueued > 0 && fullAt < 0)
                fullAt = t.elapsed();
        }
        QVERIFY(mostQueued > 0); // the client really stalled the answer
        QVERIFY2(mostQueued <= ChunkedSender::HighWater + 2 * ChunkedSender::Piece,
                 QByteArray::number(mostQueued).constData());
        // Meanwhile another client is served at once.
        QCOMPARE(exchange(server.port, request("GET", "/index.htm", {})).status, 200);

        slow.setReadBufferSize(0);
        QByteArray raw;
        t.restart();
        // The server runs in this thread too: the client reads from the event loop.
        while (slow.state() == QAbstractSocket::ConnectedState && t.elapsed() < 60000) {
            QTest::qWait(5);
            raw += slow.readAll();
        }
        raw += slow.readAll();
        const HttpReplyParts reply = parseReply(raw);
        bool complete = false;
        const QList<Response> listed = responses(dechunked(reply.body, &complete));
        QVERIFY(complete);
        int files = 0;
        for (const Response& r : listed)
            files += r.href.endsWith(".bin");
        QCOMPARE(files, count);
    }
};

TAVLO_TEST_MAIN_CORE(TestDavProtocol)
#include "test_dav_protocol.moc"

#pragma once

// The real program without windows, loaded as the program loads it, serving a temporary share
// folder on a loopback port the system picked, with the activity pane, the user interaction
// and the settings store replaced by test doubles.

#include "AppSettings.h"
#include "ConnectionPool.h"
#include "RecordingActivity.h"
#include "ScriptedInteraction.h"
#include "ServerParts.h"
#include "SiteContent.h"
#include "StartupWindows.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

namespace serving {

// Page text as the page store serves it: every line ends with CR LF.
inline QByteArray page(const QByteArray& title) {
    return "<html>\r\n<head><title>" + title + "</title></head>\r\n<body>\r\n<div>" + title +
           "</div>\r\n<p><a href=/files.htm>Files</a></p>\r\n</body>\r\n</html>\r\n";
}

// An answer with the Date line after its status line taken out, so that it compares with an
// expected answer; an answer without one is marked, so that the comparison fails.
inline QByteArray withoutDate(const QByteArray& answer) {
    const qsizetype line = answer.indexOf("\r\n") + 2;
    const qsizetype end = answer.indexOf("\r\n", line);
    if (line < 2 || end < 0 || !answer.mid(line, end - line).startsWith("Date: ") ||
        !answer.mid(line, end - line).endsWith(" GMT"))
        return "(no Date) " + answer;
    return answer.left(line) + answer.mid(end + 2);
}

// The answer a page gets, without its Date: 200 with the page, 404 with notfound.htm, 503 with
// full.htm; the head alone for HEAD.
inline QByteArray pageAnswer(int status, const QByteArray& body, bool headOnly = false) {
    const QByteArray statusLine = status == 200   ? "200 OK"
                                  : status == 404 ? "404 Not Found"
                                                  : "503 Service Unavailable";
    return "HTTP/1.1 " + statusLine +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + (status == 503 ? QByteArray("Retry-After: 5\r\n") : QByteArray()) +
           "Connection: close\r\n\r\n" + (headOnly ? QByteArray() : body);
}

// Deterministic bytes of every value, so a shifted or lost piece shows.
inline QByteArray bytesOfSize(qsizetype size, int seed = 7) {
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = char(x >> 24);
    }
    return data;
}

// The first-run windows of a run that must not ask: settings name the folder and address.
struct NoFirstRun : StartupWindows {
    bool showLicence(const QString&) override { throw std::runtime_error("licence asked"); }
    std::optional<QString> chooseShareFolder() override {
        throw std::runtime_error("share folder asked");
    }
};

struct Server {
    TempProgramFolder program;
    TempFolder share;
    ScriptedInteraction ui;
    RecordingActivity activity;
    // What the pane got while the server started (such as a word on the local network's
    // discovery); `activity` holds what came after.
    RecordingActivity startActivity;
    std::unique_ptr<ServerParts> parts;
    ServerEngine* engine = nullptr;
    quint16 port = 0;

    // A share folder with index.htm, notfound.htm, full.htm and the files template; `withFull`
    // and `withNotFound` leave those two out when false.
    explicit Server(bool withFull = true, bool withNotFound = true, quint16 listenPort = 0) {
        clearSettings();
        share.write(QStringLiteral("index.htm"), page("Home"));
        share.write(QStringLiteral("files_blank.htm"),
                    readFileBytes(program.file(QStringLiteral("files_blank.htm"))));
        if (withNotFound)
            share.write(QStringLiteral("notfound.htm"), page("Not found"));
        if (withFull)
            share.write(QStringLiteral("full.htm"), page("Busy"));
        AppSettings settings;
        settings.setValue(QStringLiteral("dir"), share.path());
        settings.setValue(QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("Port"), QString::number(listenPort));
        parts = std::make_unique<ServerParts>(program.path(), ui);
        engine = &parts->engine;
        engine->logs().open();
        engine->setActivitySink(&activity);
        NoFirstRun noFirstRun;
        if (parts->load(noFirstRun) != LoadResult::Loaded)
            throw std::runtime_error("the test server did not load: " +
                                     activity.allText().toStdString());
        port = engine->listener().localPort();
        startActivity.pieces = activity.pieces;
        activity.pieces.clear();
    }
    ~Server() { parts.reset(); }

    void reload() { engine->content().ReloadShareFolder(); }
    // Waits until the reloads asked for (the end of an upload asks for one) are in place.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!engine->content().reloadPending(), 30000); }
    // files.htm once the reloads asked for have written it.
    QByteArray filesPage() {
        settle();
        return readFileBytes(share.file(QStringLiteral("files.htm")));
    }
    // Adds a file to the share folder and offers it.
    QString add(const QString& name, const QByteArray& bytes) {
        const QString path = share.write(name, bytes);
        reload();
        return path;
    }
    ConnectionPool& pool() { return *engine->pool(); }
    QByteArray serverLog() const {
        return readFileBytes(program.file(QStringLiteral("serverlog.dat")));
    }
    QByteArray downloadLog() const {
        return readFileBytes(program.file(QStringLiteral("downloadlog.dat")));
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path);
    }
    int connectedSlots() {
        int n = 0;
        for (int i = 1; i <= pool().slotCount(); ++i)
            n += pool().slot(i)->state() == EventSocket::Connected;
        return n;
    }
};

// Runs an outside program while the test's event loop keeps the server going.
struct ToolRun {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
    bool finished = false;
};
inline ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(program, args);
    ToolRun run;
    if (!p.waitForStarted(5000))
        return run;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        return run;
    }
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    run.exitCode = p.exitCode();
    run.finished = true;
    return run;
}

} // namespace serving

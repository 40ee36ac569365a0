#pragma once

// The real program without windows, loaded as the program loads it, serving a temporary share
// folder on a loopback port the system picked, with the activity pane, the user interaction
// and the settings store replaced by test doubles.

#include "AppSettings.h"
#include "ConnectionPool.h"
#include "RecordingActivity.h"
#include "ScriptedInteraction.h"
#include "ServerParts.h"
#include "ServingText.h"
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
        engine->activity().setSink(&activity);
        NoFirstRun noFirstRun;
        if (parts->load(noFirstRun) != LoadResult::Loaded)
            throw std::runtime_error("the test server did not load: " +
                                     activity.allText().toStdString());
        port = engine->listener().localPort();
        startActivity.pieces = activity.pieces;
        activity.pieces.clear();
    }
    ~Server() { parts.reset(); }

    void reload() { parts->content.reloadShareFolder(); }
    // Waits until the reloads asked for (the end of an upload asks for one) are in place.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!parts->content.reloadPending(), 30000); }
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
            n += pool().slot(i)->state() == EventSocket::State::Connected;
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

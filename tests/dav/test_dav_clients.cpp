#include "ServingFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

using namespace serving;

namespace {
QString tool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

// Every file of a folder (not below it) by name, with its bytes.
QMap<QString, QByteArray> filesOf(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        out.insert(f.fileName(), readFileBytes(f.filePath()));
    return out;
}

// Runs a program with its input and environment, while the test's event loop keeps the server
// going; bounded like runTool.
ToolRun runWithInput(const QString& program, const QStringList& args, const QByteArray& input,
                     const QProcessEnvironment& env, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun run;
    if (!p.waitForStarted(5000))
        return run;
    p.write(input);
    p.closeWriteChannel();
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(2000);
        run.err = p.readAllStandardError();
        return run;
    }
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    run.exitCode = p.exitCode();
    run.finished = true;
    return run;
}

// An environment whose home and runtime folders are the test's own.
QProcessEnvironment homeIn(const TempFolder& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.file(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    return env;
}

// A davfs2 mount of the test's own, unmounted when it goes out of scope, however the test
// ended. Unmounting waits for davfs2 to write back what was copied in, so the server must still
// run meanwhile: declare it after the server.
struct DavfsMount {
    TempFolder home;
    QString point = home.file(QStringLiteral("mnt"));
    QProcessEnvironment env = homeIn(home);
    bool mounted = false;

    DavfsMount() {
        QDir(home.path()).mkpath(QStringLiteral("mnt"));
        QDir(home.path()).mkpath(QStringLiteral("cache"));
        // davfs2 keeps its cache as its own user, not as root.
        QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup |
                                               QFile::ExeGroup);
        QFile::setPermissions(home.file(QStringLiteral("cache")), QFileDevice::Permissions(0x7777));
        // Linux asks for a directory's entries 32 KiB at a time; davfs2 1.6 with its default
        // 16 KiB buffer answers that with EINVAL, so `ls` fails on any server.
        home.write(QStringLiteral("davfs2.conf"),
                   "cache_dir " + QFile::encodeName(home.file(QStringLiteral("cache"))) +
                       "\nsecrets " + QFile::encodeName(home.file(QStringLiteral("secrets"))) +
                       "\nbuf_size 64\n");
        // No password is asked: the share has none, the secrets file says so.
        home.write(QStringLiteral("secrets"), QFile::encodeName(point) + " guest guest\n");
        QFile::setPermissions(home.file(QStringLiteral("secrets")),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    ToolRun mount(quint16 port) {
        const ToolRun run =
            runWithInput(tool(QStringLiteral("mount")),
                         {QStringLiteral("-t"), QStringLiteral("davfs"), QStringLiteral("-o"),
                          QStringLiteral("conf=") + home.file(QStringLiteral("davfs2.conf")),
                          QStringLiteral("http://127.0.0.1:%1/").arg(port), point},
                         {}, env, 60000);
        mounted = run.finished && run.exitCode == 0;
        return run;
    }
    ToolRun unmount() {
        ToolRun run = runWithInput(tool(QStringLiteral("umount")), {point}, {}, env, 120000);
        if (!run.finished || run.exitCode != 0)
            runWithInput(tool(QStringLiteral("umount")), {QStringLiteral("-l"), point}, {}, env);
        mounted = false;
        return run;
    }
    ~DavfsMount() {
        if (mounted)
            unmount();
    }
};

// rclone with a remote for the server given on its command line and a configuration of its own.
struct Rclone {
    QString program = tool(QStringLiteral("rclone"));
    TempFolder home;
    quint16 port = 0;

    QString remote() const { return QStringLiteral(":webdav:"); }
    ToolRun run(QStringList args) const {
        args << QStringLiteral("--config") << home.file(QStringLiteral("rclone.conf"))
             << QStringLiteral("--webdav-url") << QStringLiteral("http://127.0.0.1:%1/").arg(port)
             << QStringLiteral("--retries") << QStringLiteral("1")
             << QStringLiteral("--low-level-retries") << QStringLiteral("1")
             << QStringLiteral("--timeout") << QStringLiteral("20s");
        return runTool(program, args, 120000);
    }
};
} // namespace

// Real clients from the system against the server on a port of the test's: what they list,
// fetch and store, byte for byte.
class TestDavClients : public QObject {
    Q_OBJECT

private slots:
    void rcloneListsAndCopiesOut() {
        Rclone rclone;
        if (rclone.program.isEmpty())
            QSKIP("rclone is not installed (scripts/deps.sh --test)");
        Server server;
        server.share.write(QStringLiteral("song.mp3"), bytesOfSize(300000));
        server.share.write(QStringLiteral("Café Ünï x.txt"), "text");
        server.share.write(QStringLiteral(".hidden.zip"), "dot");
        server.share.write(QStringLiteral(".tavlo-upload-abc123"), "half");
        server.reload();
        rclone.port = server.port;

        const ToolRun listed = rclone.run({QStringLiteral("lsf"), rclone.remote()});
        QVERIFY2(listed.finished && listed.exitCode == 0, listed.err.constData());
        QStringList names = QString::fromUtf8(listed.out).split(u'\n', Qt::SkipEmptyParts);
        names.sort();
        QCOMPARE(names, QStringList({QStringLiteral("Café Ünï x.txt"), QStringLiteral("files.htm"),
                                     QStringLiteral("files_blank.htm"), QStringLiteral("full.htm"),
                                     QStringLiteral("index.htm"), QStringLiteral("notfound.htm"),
                                     QStringLiteral("song.mp3")}));

        TempFolder out;
        const ToolRun copied = rclone.run({QStringLiteral("copy"), rclone.remote(), out.path()});
        QVERIFY2(copied.finished && copied.exitCode == 0, copied.err.constData());
        const QMap<QString, QByteArray> got = filesOf(out.path());
        QCOMPARE(got.size(), names.size());
        QCOMPARE(got.value(QStringLiteral("song.mp3")), bytesOfSize(300000));
        QCOMPARE(got.value(QStringLiteral("Café Ünï x.txt")), QByteArray("text"));
        // The times listed are the files' own, so the copies carry them.
        QCOMPARE(QFileInfo(out.file(QStringLiteral("song.mp3"))).lastModified().toSecsSinceEpoch(),
                 QFileInfo(server.share.file(QStringLiteral("song.mp3")))
                     .lastModified()
                     .toSecsSinceEpoch());

        const ToolRun checked = rclone.run({QStringLiteral("check"), rclone.remote(), out.path()});
        QVERIFY2(checked.finished && checked.exitCode == 0, checked.err.constData());
        // A second copy finds every file current and transfers nothing.
        const ToolRun again =
            rclone.run({QStringLiteral("copy"), QStringLiteral("-v"), rclone.remote(), out.path()});
        QVERIFY2(again.finished && again.exitCode == 0, again.err.constData());
        QVERIFY2(!again.err.contains("Copied"), again.err.constData());
        QVERIFY2(again.err.contains("Unchanged skipping") ||
                     again.err.contains("There was nothing to transfer"),
                 again.err.constData());
    }

    // rclone copies a folder in, finds it the same, and copies nothing the second time; a name
    // the share already has is never replaced.
    void rcloneCopiesIn() {
        Rclone rclone;
        if (rclone.program.isEmpty())
            QSKIP("rclone is not installed (scripts/deps.sh --test)");
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        rclone.port = server.port;
        TempFolder in;
        in.write(QStringLiteral("big.bin"), bytesOfSize(3 * 1024 * 1024 + 17));
        in.write(QStringLiteral("Ünï code.txt"), "text");
        in.write(QStringLiteral("empty.dat"), {});
        const ToolRun copied = rclone.run({QStringLiteral("copy"), in.path(), rclone.remote()});
        QVERIFY2(copied.finished && copied.exitCode == 0, copied.err.constData());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("big.bin"))),
                 bytesOfSize(3 * 1024 * 1024 + 17));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("Ünï code.txt"))),
                 QByteArray("text"));
        QVERIFY(QFileInfo(server.share.file(QStringLiteral("empty.dat"))).isFile());
        QCOMPARE(server.engine->counters().uploadCount(), qint64(3));

        const ToolRun checked = rclone.run(
            {QStringLiteral("check"), QStringLiteral("--one-way"), in.path(), rclone.remote()});
        QVERIFY2(checked.finished && checked.exitCode == 0, checked.err.constData());
        const ToolRun again =
            rclone.run({QStringLiteral("copy"), QStringLiteral("-v"), in.path(), rclone.remote()});
        QVERIFY2(again.finished && again.exitCode == 0, again.err.constData());
        QVERIFY2(!again.err.contains("Copied"), again.err.constData());
        QCOMPARE(server.engine->counters().uploadCount(), qint64(3));

        // Other bytes under a name the share has: refused, the share's file stays.
        in.write(QStringLiteral("Ünï code.txt"), "other text");
        const ToolRun replaced = rclone.run({QStringLiteral("copy"), in.path(), rclone.remote()});
        QVERIFY(replaced.finished && replaced.exitCode != 0);
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("Ünï code.txt"))),
                 QByteArray("text"));
        QDir share(server.share.path());
        QCOMPARE(
            share.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tavlo-upload")),
            QStringList());
    }

    // cadaver, driven over its input: list, fetch, store, and lock a new name before storing it.
    void cadaverListsGetsPutsAndLocks() {
        const QString cadaver = tool(QStringLiteral("cadaver"));
        if (cadaver.isEmpty())
            QSKIP("cadaver is not installed (scripts/deps.sh --test)");
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        server.add(QStringLiteral("song.mp3"), bytesOfSize(200000));
        TempFolder home;
        const QString local = home.write(QStringLiteral("up.bin"), bytesOfSize(100000, 3));
        const QString fetched = home.file(QStringLiteral("got.mp3"));
        const QByteArray script = "ls\nget song.mp3 " + QFile::encodeName(fetched) + "\nput " +
                                  QFile::encodeName(local) + " up.bin\nlock locked.bin\nput " +
                                  QFile::encodeName(local) +
                                  " locked.bin\nunlock locked.bin\nquit\n";
        const ToolRun run = runWithInput(
            cadaver,
            {QStringLiteral("-t"), QStringLiteral("http://127.0.0.1:%1/").arg(server.port)}, script,
            homeIn(home));
        QVERIFY2(run.finished && run.exitCode == 0, QByteArray(run.out + run.err).constData());
        QVERIFY2(run.out.contains("song.mp3") && run.out.contains("index.htm"),
                 run.out.constData());
        QCOMPARE(readFileBytes(fetched), bytesOfSize(200000));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("up.bin"))),
                 bytesOfSize(100000, 3));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("locked.bin"))),
                 bytesOfSize(100000, 3));
        QVERIFY2(!run.out.contains("failed") && !run.err.contains("failed"),
                 QByteArray(run.out + run.err).constData());
    }

    // davfs2 with its default locking mounts the share, lists it, copies out and in, and makes a
    // new name with touch; what it copied in is written back by the time it is unmounted.
    void davfs2MountsListsCopiesAndTouches() {
        if (::geteuid() != 0)
            QSKIP("mounting a file system needs root");
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            QSKIP("the kernel offers no /dev/fuse here");
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/mount.davfs")) ||
            tool(QStringLiteral("mount")).isEmpty())
            QSKIP("davfs2 is not installed (scripts/deps.sh --test)");
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        server.add(QStringLiteral("song.mp3"), bytesOfSize(300000));
        DavfsMount davfs;
        const ToolRun mounted = davfs.mount(server.port);
        QVERIFY2(mounted.finished && mounted.exitCode == 0,
                 QByteArray(mounted.out + mounted.err).constData());
        const QString local = davfs.home.write(QStringLiteral("in.bin"), bytesOfSize(200000, 9));
        const QString script = QStringLiteral("set -e; ls -la '%1'; cp '%1/song.mp3' '%2/out.mp3'; "
                                              "cp '%3' '%1/in.bin'; touch '%1/new.txt'")
                                   .arg(davfs.point, davfs.home.path(), local);
        const ToolRun run =
            runWithInput(tool(QStringLiteral("sh")), {QStringLiteral("-c"), script}, {}, davfs.env);
        QVERIFY2(run.finished && run.exitCode == 0, QByteArray(run.out + run.err).constData());
        QVERIFY2(run.out.contains(" song.mp3\n") && run.out.contains(" index.htm\n"),
                 run.out.constData());
        QCOMPARE(readFileBytes(davfs.home.file(QStringLiteral("out.mp3"))), bytesOfSize(300000));

        const ToolRun unmounted = davfs.unmount();
        QVERIFY2(unmounted.finished && unmounted.exitCode == 0,
                 QByteArray(unmounted.out + unmounted.err).constData());
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("in.bin"))),
                 bytesOfSize(200000, 9));
        const QFileInfo touched(server.share.file(QStringLiteral("new.txt")));
        QVERIFY(touched.isFile() && touched.size() == 0);
        QCOMPARE(server.engine->counters().uploadCount(), qint64(2));
    }

    // GNOME's backend mounts the share, lists it and copies both ways.
    void gioMountsListsAndCopies() {
        const QString gio = tool(QStringLiteral("gio"));
        const QString session = tool(QStringLiteral("dbus-run-session"));
        if (gio.isEmpty() || session.isEmpty() ||
            !QFileInfo::exists(QStringLiteral("/usr/libexec/gvfsd-dav")))
            QSKIP(
                "gio, dbus-run-session or gvfs-backends is not installed (scripts/deps.sh --test)");
        Server server;
        server.engine->uploadPolicy().setUploadingAllowed(true);
        server.add(QStringLiteral("song.mp3"), bytesOfSize(500000));
        TempFolder home;
        const QString local = home.write(QStringLiteral("in.bin"), bytesOfSize(400000, 5));
        const QString url = QStringLiteral("dav://127.0.0.1:%1/").arg(server.port);
        const QString script =
            QStringLiteral("set -e; gio mount '%1' </dev/null; gio list '%1'; "
                           "gio copy '%1song.mp3' '%2/out.mp3'; gio copy '%3' '%1in.bin'; "
                           "gio mount -u '%1'")
                .arg(url, home.path(), local);
        const ToolRun run = runWithInput(
            session, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script}, {},
            homeIn(home));
        QVERIFY2(run.finished && run.exitCode == 0, QByteArray(run.out + run.err).constData());
        QVERIFY2(run.out.contains("song.mp3") && run.out.contains("index.htm"),
                 run.out.constData());
        QCOMPARE(readFileBytes(home.file(QStringLiteral("out.mp3"))), bytesOfSize(500000));
        QCOMPARE(readFileBytes(server.share.file(QStringLiteral("in.bin"))),
                 bytesOfSize(400000, 5));
    }
};

TAVLO_TEST_MAIN_CORE(TestDavClients)
#include "test_dav_clients.moc"

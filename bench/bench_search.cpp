// One search run over many listed servers, with the pauses after the status texts skipped:
// a directory page and every server's files.htm are served over loopback by small HTTP
// servers in this same process and thread (so their serving time is part of the figure), and
// the run connects, fetches, searches and writes result.htm as the search tool does. Prints
// the seconds of the run, the matches and this process's peak resident memory in MB.
// With LONG_LINE_MIB, the first server's files.htm also holds one entry line of that many MiB
// that matches the text; the run's memory must then stay within 100 MB of what the process
// held before it (PASS/FAIL, exit code 1 on FAIL).
//
//   bench_search [SERVERS [FILES [TEXT [LONG_LINE_MIB]]]]
//   (defaults: 50 servers, 2000 files, "song 7", no long line; bench_search 5 100 song 30)

#include "EntryLines.h"
#include "SearchDisplay.h"
#include "SearchRun.h"
#include "UserInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Answers every request on its port with its pages, then closes.
class PageServer : public QObject {
public:
    PageServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    void setPage(const QByteArray& path, const QByteArray& body) { pages_[path] = body; }

private:
    void answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        pending_.remove(socket);
        const QByteArray body = pages_.value(path);
        socket->write((body.isNull() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                      QByteArray("\r\nContent-Length: ") + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, QByteArray> pages_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

class CountingDisplay : public SearchDisplay {
public:
    void setStatus(const QString&) override { ++statuses; }
    void setMatches(const QString&) override {}
    void setSearchEnabled(bool) override {}
    int statuses = 0;
};

class SilentInteraction : public UserInteraction {
public:
    void message(const QString& text, Icon, const QString&) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    }
    void notice(const QString&, Icon) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return true; }
    bool startProcess(const QString&, const QStringList&) override { return false; }
};

QByteArray page(const QByteArray& entries) {
    return "<html>\r\n<body>\r\n<div class=Section1>\r\n" + entries +
           "</div>\r\n</body>\r\n</html>\r\n";
}

// This process's resident memory now (VmRSS) or at its peak since the last reset (VmHWM).
double statusMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Starts a new peak (VmHWM) at the memory held now.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int serverCount = args.size() > 1 ? args[1].toInt() : 50;
    const int fileCount = args.size() > 2 ? args[2].toInt() : 2000;
    const QString text = args.size() > 3 ? args[3] : QStringLiteral("song 7");
    const int longLineMiB = args.size() > 4 ? args[4].toInt() : 0;

    std::vector<std::unique_ptr<PageServer>> servers;
    QByteArray list;
    for (int s = 0; s < serverCount; ++s) {
        auto server = std::make_unique<PageServer>();
        QByteArray entries;
        for (int f = 0; f < fileCount; ++f)
            entries += FilesEntryLine(server->address(),
                                      QStringLiteral("SONG %1 OF SERVER %2.MP3").arg(f).arg(s)) +
                       "\r\n";
        if (s == 0 && longLineMiB > 0) // the name stands twice in its line: link and text
            entries +=
                FilesEntryLine(server->address(), text + QString(longLineMiB * 512 * 1024, u'X')) +
                "\r\n";
        server->setPage("/files.htm", page(entries));
        list += ListEntryLine(server->address()) + "\r\n";
        servers.push_back(std::move(server));
    }
    PageServer directory;
    directory.setPage("/list.htm", page(list));

    QTemporaryDir folder;
    QFile blank(folder.filePath(QStringLiteral("result_blank.htm")));
    if (!blank.open(QIODevice::WriteOnly) || blank.write("<html>\r\n<body>\r\n<div>\r\n") < 0)
        return 1;
    blank.close();

    SilentInteraction ui;
    CountingDisplay display;
    SearchRun run(folder.path(), ui, display);
    run.setSearchServerAddress(directory.address());
    run.setPause([](int) {});
    const double before = peakMegabytes();
    resetPeak();
    const double held = statusMegabytes("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    const bool finished = run.BeginSearch(text);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    const qint64 resultBytes = QFile(folder.filePath(QStringLiteral("result.htm"))).size();
    std::printf("servers %d, files each %d, text \"%s\": %s\n", serverCount, fileCount,
                qPrintable(text), finished ? "finished" : "FAILED");
    std::printf("run %.3f s, matches %d, result.htm %lld bytes, statuses %d\n", seconds,
                run.matchCount(), static_cast<long long>(resultBytes), display.statuses);
    std::printf("peak RSS %.1f MB (%.1f MB before the run, pages of the fixtures included)\n",
                peakMegabytes(), before);
    if (longLineMiB > 0) {
        const double grown = statusMegabytes("VmHWM:") - held;
        const bool bounded = grown <= 100.0;
        std::printf("%s a files.htm line of %d MiB: the run's peak RSS grew %.1f MB (at most "
                    "100)\n",
                    bounded ? "PASS" : "FAIL", longLineMiB, grown);
        return finished && bounded ? 0 : 1;
    }
    return finished ? 0 : 1;
}

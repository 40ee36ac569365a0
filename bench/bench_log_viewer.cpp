// Opening a 100 MB server log in the Server Log window: time until the window is shown and the
// program's peak resident memory, then one search through the whole text. The reference, in the
// same run, is what any viewer must at least do: read the file and find its line ends. Runs
// offscreen unless QT_QPA_PLATFORM says otherwise. Usage: bench_log_viewer [megabytes]
#include "LogSearch.h"
#include "LogTextView.h"
#include "ServerLogs.h"
#include "UserInteraction.h"
#include "frmLogViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {
// Answers the input box with a set text and keeps the last message.
struct BenchInteraction : UserInteraction {
    QString answer;
    QString lastMessage;
    void message(const QString& text, Icon, const QString&) override { lastMessage = text; }
    void notice(const QString& text, Icon) override { lastMessage = text; }
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString inputBox(const QString&, const QString&, const QString&) override { return answer; }
    bool openDocument(const QString&) override { return false; }
    bool startProcess(const QString&, const QStringList&) override { return false; }
};

long peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Lines as the server writes them: connections, requests and sends, with varying addresses.
bool writeLog(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    qint64 written = 0;
    for (quint32 n = 0; written < bytes; ++n) {
        const QByteArray address = "10." + QByteArray::number(n % 251) + '.' +
                                   QByteArray::number(n % 13) + '.' + QByteArray::number(n % 97);
        chunk += "\r\n12/13/2026 05:" + QByteArray::number(10 + n % 50) + ":07 " + address +
                 " Connected:\r\n\r\nGET /files/report-" + QByteArray::number(n) +
                 ".pdf HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: bench\r\n\r\n"
                 "12/13/2026 05:10:08 Sending report-" +
                 QByteArray::number(n) + ".pdf\r\n";
        if (chunk.size() >= (1 << 20)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    return true;
}

// Milliseconds to read the whole file and count its line ends.
qint64 plainReadMs(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lineEnds = 0;
    while (!file.atEnd())
        lineEnds += file.read(1 << 20).count('\n');
    std::printf("reference: %lld line ends read\n", static_cast<long long>(lineEnds));
    return timer.elapsed();
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;

    QTemporaryDir folder;
    ServerLogs logs(folder.path());
    if (!writeLog(logs.serverLogPath(), megabytes << 20) || !logs.open()) {
        std::fprintf(stderr, "could not write the log in %s\n", qPrintable(folder.path()));
        return 1;
    }
    const qint64 referenceMs = plainReadMs(logs.serverLogPath());
    const long rssBefore = peakResidentMiB();

    BenchInteraction ui;
    QElapsedTimer timer;
    timer.start();
    frmLogViewer window(logs, ServerLogs::Log::Server, ui);
    window.show();
    QApplication::processEvents();
    const qint64 shownMs = timer.elapsed();
    const long rssShown = peakResidentMiB();

    // A text that does not occur: the search runs through the whole log.
    ui.answer = QStringLiteral("no such text");
    timer.restart();
    FindInLog(*window.pane(), ui);
    const qint64 findMs = timer.elapsed();

    std::printf("log: %lld MiB, %lld lines\n", static_cast<long long>(megabytes),
                static_cast<long long>(window.pane()->lineCount()));
    std::printf("window shown after %lld ms (target < 3000); a plain read of the file: %lld ms "
                "(%.1f times)\n",
                static_cast<long long>(shownMs), static_cast<long long>(referenceMs),
                referenceMs > 0 ? double(shownMs) / double(referenceMs) : 0.0);
    std::printf("peak RSS: %ld MiB before opening, %ld MiB once shown (target < 1024)\n", rssBefore,
                rssShown);
    std::printf("find over the whole text: %lld ms (%s)\n", static_cast<long long>(findMs),
                ui.lastMessage.toUtf8().constData());
    logs.close();
    return shownMs < 3000 && rssShown < 1024 ? 0 : 2;
}

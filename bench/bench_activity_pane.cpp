// The activity pane under load: 200,000 entries (a connection and its request each, four
// pieces) appended in bursts with the pane shown, events handled between bursts as the server
// does. Prints the time per appended piece, the layout passes, and the process's resident
// memory, for the pane and, as the reference in the same run, for the text-document pane it
// replaced. Each runs in a process of its own so that its memory is its own.
// Usage: bench_activity_pane [entries]   (runs offscreen unless QT_QPA_PLATFORM says otherwise)
#include "ActivityPane.h"
#include "PlainTextActivityPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {
constexpr int kBurst = 50; // connections between two turns of the event loop

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// CPU time of this process: the figure that counts on a machine that runs other work too.
qint64 cpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void connection(ActivitySink& pane, int n) {
    const QString address = QStringLiteral("10.%1.%2.%3").arg(n % 251).arg(n % 13).arg(n % 97);
    pane.appendActivity(QStringLiteral("\r\n12/13/2026 5:%1:07 PM ").arg(10 + n % 50),
                        ActivityColour::Black);
    pane.appendActivity(address, ActivityColour::Red);
    pane.appendActivity(QStringLiteral(" Connected:"), ActivityColour::Black);
    pane.appendActivity(QStringLiteral("\r\nGET /files/report-%1.pdf HTTP/1.1\r\nHost: "
                                       "127.0.0.1:8080\r\nUser-Agent: wrk\r\nAccept: */*\r\n")
                            .arg(n),
                        ActivityColour::Blue);
}

// One pane in this process: prints "<wall ns per piece> <CPU ns per piece> <RSS KiB> <peak KiB>
// <RSS KiB before the entries>".
int runOne(const QString& kind, int entries) {
    std::unique_ptr<QWidget> pane;
    ActivitySink* sink = nullptr;
    if (kind == QLatin1String("ring")) {
        auto* ring = new ActivityPane;
        sink = ring;
        pane.reset(ring);
    } else {
        auto* document = new PlainTextActivityPane;
        sink = document;
        pane.reset(document);
    }
    pane->resize(321, 169); // as in the main window
    pane->show();
    QApplication::processEvents();
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = cpuNs();
    for (int n = 0; n < entries; ++n) {
        connection(*sink, n);
        if (n % kBurst == kBurst - 1)
            QApplication::processEvents();
    }
    const qint64 appendNs = timer.nsecsElapsed();
    const qint64 appendCpuNs = cpuNs() - cpuStart;
    // What is left shows with the next layout pass (at most 100 ms away).
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("%.0f %.0f %ld %ld %ld\n", double(appendNs) / (4.0 * entries),
                double(appendCpuNs) / (4.0 * entries), residentKiB(), peakKiB(), before);
    return 0;
}

struct Figures {
    double nsPerPiece = 0;
    double cpuNsPerPiece = 0;
    long rss = 0;
    long peak = 0;
    long before = 0;
};

bool runChild(const QString& kind, int entries, Figures& figures) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {kind, QString::number(entries)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 5)
        return false;
    figures = {words[0].toDouble(), words[1].toDouble(), words[2].toLong(), words[3].toLong(),
               words[4].toLong()};
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2)
        return runOne(args[1], args[2].toInt());
    const int entries = args.size() > 1 ? args[1].toInt() : 200000;

    Figures ring;
    Figures document;
    if (!runChild(QStringLiteral("ring"), entries, ring) ||
        !runChild(QStringLiteral("document"), entries, document)) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("%d entries (4 pieces each) in bursts of %d, pane shown:\n", entries, kBurst);
    std::printf("%-20s %10s %10s %10s %10s %10s\n", "", "wall ns", "CPU ns", "RSS MiB", "peak MiB",
                "pane MiB");
    for (const auto& [name, f] :
         {std::pair{"ring pane", ring}, std::pair{"text-document pane", document}})
        std::printf("%-20s %10.0f %10.0f %10.1f %10.1f %10.1f\n", name, f.nsPerPiece,
                    f.cpuNsPerPiece, f.rss / 1024.0, f.peak / 1024.0, (f.rss - f.before) / 1024.0);
    std::printf(
        "(times per appended piece; pane = resident memory after the entries less before)\n");
    std::printf(
        "ring / reference: CPU time %.2fx, wall time %.2fx, pane memory %.2fx, peak %.2fx\n",
        ring.cpuNsPerPiece / document.cpuNsPerPiece, ring.nsPerPiece / document.nsPerPiece,
        double(ring.rss - ring.before) / double(std::max(1L, document.rss - document.before)),
        double(ring.peak) / double(std::max(1L, document.peak)));
    // The ring must be the cheaper of the two in both.
    return ring.cpuNsPerPiece < document.cpuNsPerPiece && ring.rss < document.rss ? 0 : 2;
}

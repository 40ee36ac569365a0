// Prints how long a rebuild of the share folder takes (page store, catalogue and files.htm) for
// folders of 1,000 and 10,000 files. Run a release build.
#include "Catalogue.h"
#include "GeneratedPages.h"
#include "ServerParts.h"
#include "SiteContent.h"
#include "UserInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
class SilentInteraction : public UserInteraction {
public:
    void message(const QString&, Icon, const QString&) override {}
    void notice(const QString&, Icon) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    bool startProcess(const QString&, const QStringList&) override { return false; }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

const char* const kTypes[] = {"mp3", "zip", "jpg", "pdf", "ogg", "txt", "png", "mkv"};

void fillShare(const QString& folder, int files) {
    writeFile(folder + QStringLiteral("/files_blank.htm"),
              "<html>\r\n<body>\r\n<div class=Section1>\r\n</div>\r\n</body>\r\n</html>\r\n");
    writeFile(folder + QStringLiteral("/index.htm"), "<p><a href=/files.htm>Files</a></p>\r\n");
    for (int i = 0; i < files; ++i)
        writeFile(folder + QStringLiteral("/Shared File %1.%2")
                               .arg(i, 5, 10, QLatin1Char('0'))
                               .arg(QLatin1String(kTypes[i % 8])),
                  "x");
}

// The best of a few runs: the machine is shared.
double rebuildMs(SiteContent& site, int runs) {
    double best = 1e12;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        site.reloadShareFolder();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// files.htm rewritten after every entry, as a page built one file at a time would be.
double perFileWritesMs(const QString& folder, const QString& address, const QStringList& names) {
    QElapsedTimer timer;
    timer.start();
    LineList list;
    list.append("<html>");
    list.append("<div class=Section1>");
    list.append("</html>");
    for (const QString& name : names) {
        list.insertEntry(FilesEntryLine(address, name));
        writeFile(folder + QStringLiteral("/files.htm"), list.text() + "\r\n");
    }
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    QTemporaryDir program;
    SilentInteraction ui;
    ServerParts parts(program.path(), ui);
    ServerEngine& engine = parts.engine;
    engine.share().setLocalIP(QStringLiteral("192.168.100.200:8080"));
    SiteContent& site = parts.content;

    std::printf("share folder rebuild (page store + catalogue + files.htm), best of 5\n");
    for (const int files : {1000, 10000}) {
        QTemporaryDir share;
        fillShare(share.path(), files);
        engine.share().setShareFolder(share.path());
        const double ms = rebuildMs(site, 5);
        const qsizetype offered = site.offeredFiles().size();
        const qint64 pageBytes = QFileInfo(share.filePath(QStringLiteral("files.htm"))).size();
        std::printf("  %6d files: %8.1f ms  (%lld offered, files.htm %lld bytes)\n", files, ms,
                    static_cast<long long>(offered), static_cast<long long>(pageBytes));
        if (files == 1000)
            std::printf(
                "  %6d files, files.htm written after every entry instead: %8.1f ms\n", files,
                perFileWritesMs(share.path(), engine.share().localIP(), site.offeredFiles()));
    }
    return 0;
}

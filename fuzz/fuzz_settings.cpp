// The settings the load sequence reads as numbers ("Port", "CurrentSkin", the hit counter's
// keys) and the hit counter restore, from a settings file that holds the input.
#include "AppSettings.h"
#include "FuzzSupport.h"
#include "HitCounter.h"
#include "ServerParts.h"
#include "SiteContent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {
struct Sandbox {
    Sandbox() : program(fuzzScratch() + QStringLiteral("/program")), parts(program, interaction) {
        QDir().mkpath(program);
        QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
    }
    const QString program;
    SilentInteraction interaction;
    ServerParts parts;
    ServerEngine& engine = parts.engine;
};

Sandbox* sandbox = nullptr;

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The settings store rereads its file when the size or the modification time changed: every
// input gets a time of its own, far from the times the store's own writes leave.
void writeSettings(const QByteArray& bytes) {
    static qint64 runs = 0;
    const QString path = settingsFilePath();
    writeFileBytes(path, bytes);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadWrite));
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1000000000 + ++runs);
    FUZZ_CHECK(file.setFileTime(when, QFileDevice::FileModificationTime));
}

bool isFlag(const QString& value) {
    return value == QLatin1String("True") || value == QLatin1String("False");
}

// After a restore the three flags are stored settled: exactly one counting mode, and the count
// taken from "HCCount" only when the counter is on and accumulates.
void checkRestored(AppSettings& settings, const HitCounter& counter, qint64 hitCount) {
    FUZZ_CHECK(isFlag(settings.value(key("HitCounter"))));
    FUZZ_CHECK(isFlag(settings.value(key("HCAccumulate"))));
    FUZZ_CHECK(isFlag(settings.value(key("HCResetOnStartup"))));
    FUZZ_CHECK(counter.enabled() == settings.isTrue(key("HitCounter")));
    FUZZ_CHECK(counter.accumulate() == settings.isTrue(key("HCAccumulate")));
    FUZZ_CHECK(counter.resetOnStartup() == settings.isTrue(key("HCResetOnStartup")));
    FUZZ_CHECK(counter.accumulate() != counter.resetOnStartup());
    if (counter.enabled() && counter.accumulate())
        FUZZ_CHECK(hitCount == settings.intValue(key("HCCount")));
    else
        FUZZ_CHECK(hitCount == 0);
}

void checkSnippet(const AppSettings& settings, qint64 hitCount) {
    QByteArray html;
    try {
        html = BuildHitCounterHtml(settings, hitCount);
    } catch (const std::runtime_error&) {
        return;
    }
    FUZZ_CHECK(html.startsWith("<p "));
    const QByteArray tail = " " + QByteArray::number(hitCount) + "</p>";
    FUZZ_CHECK(html.endsWith(tail));
    FUZZ_CHECK(html.contains("&nbsp;"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    sandbox = new Sandbox; // lives for the whole process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No '@' and no '\\' (which could escape one): values the store would keep in Qt's own
    // binary form ("@Variant(", "@DateTime(") are loaded as whatever type, with whatever length,
    // they claim (a string of 29 GB, a picture that needs a GUI). The program never writes them,
    // and how Qt reads them is not this code's matter.
    QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    text.replace('@', '_').replace('\\', '_');
    writeSettings(text);
    AppSettings& settings = sandbox->engine.settings();
    for (const char* name : {"Port", "CurrentSkin", "HCColor", "HCFont", "HCPosition", "HCCount"}) {
        try {
            settings.intValue(key(name));
        } catch (const std::runtime_error&) {
        }
    }

    sandbox->engine.counters().setHitCount(0);
    HitCounter& counter = sandbox->parts.content.hitCounter();
    try {
        counter.restore();
        checkRestored(settings, counter, sandbox->engine.counters().hitCount());
    } catch (const std::runtime_error&) {
    }
    checkSnippet(settings, sandbox->engine.counters().hitCount());
    // What the code under test left for the event loop runs, as it would in the program.
    QCoreApplication::processEvents();
    return 0;
}

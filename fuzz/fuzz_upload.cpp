// Upload dispatch: the input is cut into chunks at positions taken from the input and fed to
// the receiver on one or two connection slots, as the network could deliver them; then every
// connection ends. A real engine works on temporary folders, uploads allowed.
#include "FuzzSupport.h"
#include "ServerEngine.h"
#include "ShareNames.h"
#include "UploadReceiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace {
constexpr int SlotCount = 2;

// The connection pool as the receiver sees it: sends are recorded, a closed slot ends its
// connection at once (as the pool does), a reload counts a finished upload.
class FakeHost : public UploadHost {
public:
    void sendOnSlot(int slot, const QByteArray& bytes) override {
        FUZZ_CHECK(slot >= 1 && slot <= SlotCount);
        FUZZ_CHECK(open[slot]);
        sent[slot] += bytes;
    }
    void closeSlot(int slot) override {
        FUZZ_CHECK(slot >= 1 && slot <= SlotCount);
        open[slot] = false;
        receiver->connectionEnded(slot);
    }
    // The folder as it is: what the content's name index would know.
    bool shareNameTaken(const QString& name) override {
        const QStringList names = QDir(share).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString& existing : names)
            if (ReceivedName(existing).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void fileReceived(const QString&) override { ++reloads; }
    void resumeLater(int) override {} // peer uploads never wait for a turn
    QString peerAddressOf(int) const override { return QStringLiteral("127.0.0.1"); }

    UploadReceiver* receiver = nullptr;
    QString share;
    bool open[SlotCount + 1] = {};
    QByteArray sent[SlotCount + 1];
    int reloads = 0;
};

struct Sandbox {
    Sandbox()
        : root(fuzzScratch() + QStringLiteral("/upload")), share(root + QStringLiteral("/share")),
          program(root + QStringLiteral("/program")), engine(program, interaction) {
        QDir().mkpath(share);
        QDir().mkpath(program);
        engine.share().setShareFolder(share);
        engine.uploadPolicy().setUploadingAllowed(true);
        FUZZ_CHECK(engine.logs().open());
    }
    // The logs grow with every upload: start them afresh now and then.
    void trimLogs() {
        engine.logs().close();
        emptyFolder(program);
        FUZZ_CHECK(engine.logs().open());
    }

    const QString root;
    const QString share;
    const QString program;
    SilentInteraction interaction;
    ServerEngine engine;
};

Sandbox* sandbox = nullptr;

// Only BEGINTRANSFER is ever sent, and only once per connection command.
void checkReplies(const FakeHost& host) {
    for (int slot = 1; slot <= SlotCount; ++slot)
        FUZZ_CHECK(host.sent[slot].isEmpty() || host.sent[slot] == UploadReceiver::Begin);
}

// A running upload belongs to an open slot and writes a plain name inside the share folder.
void checkRunningUpload(const UploadReceiver& receiver, const FakeHost& host) {
    const UploadState& state = receiver.state();
    if (!state.receiving) {
        FUZZ_CHECK(state.slot == 0);
        return;
    }
    FUZZ_CHECK(state.slot >= 1 && state.slot <= SlotCount);
    FUZZ_CHECK(host.open[state.slot]);
    FUZZ_CHECK(IsAcceptableUploadName(state.fileName));
    const QFileInfo target(sandbox->engine.share().shareFile(state.fileName));
    FUZZ_CHECK(QDir(target.absolutePath()) == QDir(sandbox->share));
}

// Nothing outside the share folder: the sandbox holds its two folders, the program folder only
// the two logs.
void checkNothingOutside() {
    FUZZ_CHECK(folderEntries(sandbox->root) ==
               QStringList({QStringLiteral("program"), QStringLiteral("share")}));
    for (const QString& name : folderEntries(sandbox->program))
        FUZZ_CHECK(name == QLatin1String("serverlog.dat") ||
                   name == QLatin1String("downloadlog.dat"));
    FUZZ_CHECK(folderEntries(fuzzScratch()) ==
               QStringList({QStringLiteral("config"), QStringLiteral("upload")}));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startFuzzProcess(argc, argv);
    sandbox = new Sandbox; // lives for the whole process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int runs = 0;
    if (++runs % 1000 == 0)
        sandbox->trimLogs();

    FuzzedDataProvider input(data, size);
    const bool twoSlots = input.ConsumeBool();
    // A file already in the share folder: an upload of that name (in any case) is refused.
    const bool existing = input.ConsumeBool();
    if (existing)
        writeFileBytes(sandbox->engine.share().shareFile(QStringLiteral("Song.mp3")), "old");

    FakeHost host;
    host.share = sandbox->share;
    auto receiver = std::make_unique<UploadReceiver>(sandbox->engine.uploadParts(),
                                                     sandbox->engine.interaction(), host);
    host.receiver = receiver.get();

    const int chunks = input.ConsumeIntegralInRange(1, 24);
    for (int i = 0; i < chunks && input.remaining_bytes() > 0; ++i) {
        const int slot = twoSlots ? input.ConsumeIntegralInRange(1, SlotCount) : 1;
        const size_t length = input.ConsumeIntegralInRange<size_t>(0, input.remaining_bytes());
        const std::string bytes = input.ConsumeBytesAsString(length);
        if (!host.open[slot]) { // a new connection on a free slot
            host.open[slot] = true;
            host.sent[slot].clear();
        }
        const QByteArray chunk(bytes.data(), qsizetype(bytes.size()));
        try {
            // What is left over for the request handler holds the chunk just received.
            if (const std::optional<QByteArray> request = receiver->dispatch(slot, chunk))
                FUZZ_CHECK(request->endsWith(chunk));
        } catch (const std::exception&) {
            host.closeSlot(slot); // a chunk that fails closes its connection
        }
        checkRunningUpload(*receiver, host);
        checkReplies(host);
    }
    for (int slot = 1; slot <= SlotCount; ++slot)
        host.closeSlot(slot);

    // Every connection has ended: no upload runs, and only finished uploads left a file.
    FUZZ_CHECK(!receiver->state().receiving);
    FUZZ_CHECK(!receiver->state().transferInProgress);
    FUZZ_CHECK(folderEntries(sandbox->share).size() == host.reloads + (existing ? 1 : 0));
    checkNothingOutside();
    receiver.reset();
    emptyFolder(sandbox->share);
    // What the code under test left for the event loop runs, as it would in the program.
    QCoreApplication::processEvents();
    return 0;
}

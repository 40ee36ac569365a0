#include "BrowserUploads.h"

#include "ActivityReport.h"
#include "BrowserUploadAnswer.h"
#include "MultipartReader.h"
#include "ReceivedFiles.h"
#include "ServerCounters.h"
#include "ShareLocation.h"
#include "ShareNames.h"
#include "UploadPolicy.h"
#include "UploadReceiver.h"
#include "UploadTempFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QStorageInfo>

#include <optional>

namespace {
enum class Outcome { Received, Replaced, Exists, Refused, Page, NotStored };

int statusOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Received:
        return 201;
    case Outcome::Replaced:
        return 200;
    case Outcome::Exists:
        return 409;
    case Outcome::Refused:
    case Outcome::Page:
        return 400;
    case Outcome::NotStored:
        return 500;
    }
    return 500;
}

QString wordsOf(Outcome outcome) {
    switch (outcome) {
    case Outcome::Received:
    case Outcome::Replaced:
        return QLatin1String(BrowserUploadTexts::Received);
    case Outcome::Exists:
        return QLatin1String(BrowserUploadTexts::Exists);
    case Outcome::Refused:
        return QLatin1String(BrowserUploadTexts::Refused);
    case Outcome::Page:
        return QLatin1String(BrowserUploadTexts::PageRefused);
    case Outcome::NotStored:
        return QLatin1String(BrowserUploadTexts::NotStored);
    }
    return {};
}

// True when the path is a file of no bytes.
bool isEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink() && info.size() == 0;
}

// A view's bytes as a QByteArray without copying them; valid while the view's bytes are.
QByteArray borrowed(QByteArrayView bytes) {
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}
} // namespace

// One connection's upload request: its head while it arrives, then its body.
struct BrowserUploads::Upload : MultipartReader::Sink {
    Upload(const UploadParts& uploadParts, UploadHost& uploadHost)
        : parts(uploadParts), host(uploadHost) {}

    // A file being received: written under a hidden name until it is complete.
    struct Receiving {
        QString name;
        std::unique_ptr<UploadTempFile> file;
    };
    struct Result {
        QString name;
        Outcome outcome;
    };

    // Whether a file of this name may be received now.
    Outcome check(const QString& name) const {
        if (IsPageName(name))
            return Outcome::Page;
        if (host.shareNameTaken(name))
            return replacing && isEmptyFile(parts.share.shareFile(name)) ? Outcome::Replaced
                                                                         : Outcome::Exists;
        if (!IsReceivableName(name))
            return Outcome::Refused;
        return Outcome::Received;
    }

    // False when the file cannot be made.
    bool begin(const QString& name) {
        auto file = std::make_unique<UploadTempFile>(parts.share.shareFolder());
        if (!file->created())
            return false;
        current = Receiving{name, std::move(file)};
        parts.report.uploadInitiated(name);
        return true;
    }

    // The file is complete: it takes its name unless one of that name (any case) came
    // meanwhile; counted, logged and offered at once.
    Outcome complete() {
        Receiving file = std::move(*current);
        current.reset();
        if (replacing)
            return completeReplacing(file);
        if (host.shareNameTaken(file.name))
            return Outcome::Exists;
        if (!file.file->publishAs(parts.share.shareFile(file.name)))
            return host.shareNameTaken(file.name) ? Outcome::Exists : Outcome::NotStored;
        AnnounceReceivedFile(parts, host, file.name);
        return Outcome::Received;
    }

    // The empty file it replaces is the same file arriving in two steps: announced again (its
    // new length is offered at once), counted once.
    Outcome completeReplacing(Receiving& file) {
        const QString path = parts.share.shareFile(file.name);
        if (!isEmptyFile(path))
            return Outcome::Exists;
        if (!file.file->publishOver(path))
            return Outcome::NotStored;
        parts.report.uploadComplete(file.name);
        host.fileReceived(file.name);
        return Outcome::Replaced;
    }

    void partBegin(const std::optional<QByteArray>& fileName) override {
        current.reset();
        if (writeFailed || !fileName || fileName->isEmpty())
            return; // a form field, or a chooser left empty
        // Bytes that were not UTF-8 cannot be a name on disk that a browser asks for again.
        const std::optional<QString> name = ReceivedNameFromUtf8(*fileName);
        const QString shown = name.value_or(QString::fromLatin1(*fileName));
        Outcome outcome = name ? check(*name) : Outcome::Refused;
        if (outcome == Outcome::Received) {
            if (begin(*name))
                return;
            outcome = Outcome::NotStored;
        }
        results.append({shown, outcome});
    }
    void partData(QByteArrayView bytes) override {
        // A file that cannot be written fails the whole request; its hidden copy goes now.
        if (current && !current->file->write(borrowed(bytes))) {
            writeFailed = true;
            current.reset();
        }
    }
    void partEnd() override {
        if (!current)
            return;
        const QString name = current->name;
        results.append({name, complete()});
    }

    UploadParts parts;
    UploadHost& host;
    UploadHead head;
    qint64 remaining = 0; // of the body
    std::unique_ptr<MultipartReader> reader;
    QByteArray pending; // of a form's body: received, taken up to pendingAt
    qsizetype pendingAt = 0;
    std::optional<Receiving> current;
    QList<Result> results;
    bool writeFailed = false;
    bool replacing = false; // a PUT that may take the place of an empty file of its name
};

BrowserUploads::BrowserUploads(const UploadParts& parts, UploadHost& host, QByteArray putPrefix)
    : parts_(parts), host_(host), putPrefix_(std::move(putPrefix)) {}

BrowserUploads::~BrowserUploads() = default;

void BrowserUploads::connectionEnded(int slot) {
    uploads_.remove(slot); // an unfinished file's hidden copy goes with it
}

BrowserUploads::Step BrowserUploads::feed(int slot, const QByteArray& chunk) {
    const auto it = uploads_.find(slot);
    if (it == uploads_.end())
        return {Step::Receiving, {}};
    const std::shared_ptr<Upload> upload = *it; // outlives its removal by answer()
    return body(slot, *upload, chunk);
}

BrowserUploads::Step BrowserUploads::start(int slot, const RequestHead& request,
                                           const QByteArray& rest) {
    return begin(slot, request, rest, false);
}

BrowserUploads::Step BrowserUploads::startReplacing(int slot, const RequestHead& request,
                                                    const QByteArray& rest) {
    return begin(slot, request, rest, true);
}

BrowserUploads::Step BrowserUploads::begin(int slot, const RequestHead& request,
                                           const QByteArray& rest, bool replacing) {
    const UploadHead::Kind kind =
        request.method == "POST" ? UploadHead::Kind::Post : UploadHead::Kind::Put;
    const UploadHead head = ReadUploadHead(request, kind, putPrefix_);
    switch (head.status) {
    case UploadHead::Status::Bad:
        return answer(slot,
                      BrowserUploadAnswer(400, QLatin1String(BrowserUploadTexts::BadRequest)));
    case UploadHead::Status::NoLength:
        return answer(slot, BrowserUploadAnswer(411, QLatin1String(BrowserUploadTexts::NoLength)));
    case UploadHead::Status::Ok:
        break;
    }
    if (!parts_.policy.uploadingAllowed())
        return answer(slot, BrowserUploadAnswer(403, QLatin1String(BrowserUploadTexts::Off)));
    const qint64 limit = parts_.policy.maxUploadBytes();
    if (head.length > limit) {
        return answer(slot, BrowserUploadAnswer(
                                413, QLatin1String(BrowserUploadTexts::TooLarge),
                                {QStringLiteral("At most %1 MB.").arg(limit / (1024 * 1024))}));
    }
    const auto upload = std::make_shared<Upload>(parts_, host_);
    upload->head = head;
    upload->replacing = replacing && head.kind == UploadHead::Kind::Put;
    // The one form names are stored and compared in.
    upload->head.name = ReceivedName(head.name);
    const QString& name = upload->head.name;
    if (head.kind == UploadHead::Kind::Put) {
        const Outcome outcome = upload->check(name);
        if (outcome != Outcome::Received && outcome != Outcome::Replaced)
            return answer(slot, BrowserUploadAnswer(statusOf(outcome), name, {wordsOf(outcome)}));
    }
    // A full disk takes not even an empty file: its name must be written into the folder and
    // files.htm rebuilt.
    QStorageInfo disk(parts_.share.shareFolder());
    if (disk.isValid() && disk.bytesAvailable() <= head.length)
        return answer(slot, BrowserUploadAnswer(507, QLatin1String(BrowserUploadTexts::NoSpace)));

    if (head.kind == UploadHead::Kind::Put) {
        if (!upload->begin(name))
            return answer(slot,
                          BrowserUploadAnswer(500, QLatin1String(BrowserUploadTexts::NotStored)));
    } else {
        upload->reader = std::make_unique<MultipartReader>(head.boundary);
    }
    upload->remaining = head.length;
    uploads_.insert(slot, upload);
    if (head.expectsContinue)
        host_.sendOnSlot(slot, ContinueAnswer());
    return body(slot, *upload, rest);
}

BrowserUploads::Step BrowserUploads::body(int slot, Upload& upload, const QByteArray& bytes) {
    if (upload.reader)
        return formBody(slot, upload, bytes);
    // Bytes beyond the body's length belong to no upload.
    const qint64 take = std::min<qint64>(upload.remaining, bytes.size());
    if (!upload.current->file->write(borrowed(QByteArrayView(bytes).first(take))))
        return answer(slot, BrowserUploadAnswer(500, QLatin1String(BrowserUploadTexts::NotStored)));
    upload.remaining -= take;
    if (upload.remaining > 0)
        return {Step::Receiving, {}};
    return finish(slot, upload);
}

// A form may hold thousands of small files, each a file made, written and named: its body is
// taken a slice at a time, and once a slice has taken its time the rest waits for the next
// turn of the event loop, so other connections are answered meanwhile.
BrowserUploads::Step BrowserUploads::formBody(int slot, Upload& upload, const QByteArray& bytes) {
    upload.pending += bytes;
    QElapsedTimer spent;
    spent.start();
    qsizetype at = upload.pendingAt;
    while (at < upload.pending.size() && upload.remaining > 0) {
        const qint64 take = std::min<qint64>(
            {upload.remaining, upload.pending.size() - at, qint64(FormSliceBytes)});
        const bool wellFormed =
            upload.reader->feed(QByteArrayView(upload.pending).sliced(at, take), upload);
        if (upload.writeFailed)
            return answer(slot,
                          BrowserUploadAnswer(500, QLatin1String(BrowserUploadTexts::NotStored)));
        if (!wellFormed)
            return answer(slot,
                          BrowserUploadAnswer(400, QLatin1String(BrowserUploadTexts::BadRequest)));
        upload.remaining -= take;
        at += take;
        // What waits is bounded: a sender faster than the disk is taken without turns.
        if (spent.elapsed() >= FormTurnMs && upload.pending.size() - at <= FormWaitingBytes)
            break;
    }
    if (upload.remaining > 0 && at < upload.pending.size()) {
        // Taken bytes go once they are half of what is held: each byte is moved about once.
        if (at > upload.pending.size() / 2) {
            upload.pending.remove(0, at);
            at = 0;
        }
        upload.pendingAt = at;
        host_.resumeLater(slot);
        return {Step::Receiving, {}};
    }
    upload.pending.clear(); // bytes beyond the body's length belong to no upload
    upload.pendingAt = 0;
    if (upload.remaining > 0)
        return {Step::Receiving, {}};
    return finish(slot, upload);
}

BrowserUploads::Step BrowserUploads::finish(int slot, Upload& upload) {
    if (!upload.reader) {
        const QString name = upload.current->name;
        const Outcome outcome = upload.complete();
        return answer(slot, BrowserUploadAnswer(statusOf(outcome), name, {wordsOf(outcome)}));
    }
    if (!upload.reader->finished())
        return answer(slot,
                      BrowserUploadAnswer(400, QLatin1String(BrowserUploadTexts::BadRequest)));
    if (upload.results.isEmpty())
        return answer(slot, BrowserUploadAnswer(400, QLatin1String(BrowserUploadTexts::NoFiles)));
    int status = 201;
    QStringList lines;
    for (const Upload::Result& result : upload.results) {
        if (status == 201 && result.outcome != Outcome::Received)
            status = statusOf(result.outcome);
        lines.append(result.name + QStringLiteral(": ") + wordsOf(result.outcome));
    }
    return answer(slot, BrowserUploadAnswer(status, QStringLiteral("Upload"), lines));
}

BrowserUploads::Step BrowserUploads::answer(int slot, QByteArray bytes) {
    uploads_.remove(slot);
    return {Step::Answered, std::move(bytes)};
}

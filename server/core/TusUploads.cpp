#include "TusUploads.h"

#include "ActivityReport.h"
#include "BrowserUploadAnswer.h"
#include "BrowserUploadHead.h"
#include "PhaseDeadline.h"
#include "ReceivedFiles.h"
#include "RequestMethods.h"
#include "ServerCounters.h"
#include "ServerRoutes.h"
#include "ShareLocation.h"
#include "ShareNames.h"
#include "TusAnswers.h"
#include "TusHead.h"
#include "UploadPolicy.h"
#include "UploadReceiver.h"
#include "UploadTempFile.h"

#include <QCryptographicHash>
#include <QStorageInfo>

#include <cerrno>
#include <optional>

struct TusUploads::Upload {
    QString folder; // the share folder it lies in
    TusRecord record;
    int writer = 0;         // the slot whose piece is being written; 0 when none
    bool published = false; // it has its name: complete, nothing left on disk of it
};

struct TusUploads::Piece {
    std::shared_ptr<Upload> upload;
    std::unique_ptr<TusDataFile> file;
    qint64 start = 0;       // the offset it began at
    qint64 remaining = 0;   // of the request's body
    qint64 counted = 0;     // the offset last committed
    qint64 lastBytesMs = 0; // when bytes last came (monotonic)
    std::optional<QCryptographicHash> hash;
    QByteArray expectedDigest;
    bool creating = false; // the request created the upload: answered 201
};

namespace {
QDateTime now() {
    return QDateTime::currentDateTimeUtc();
}

QByteArray refusal(int status, QByteArrayView words, qint64 offset = -1) {
    return TusAnswers::refusal(status, words, offset);
}

// A complete upload that could not take its name.
QByteArray publishRefusal(int status, qint64 offset) {
    switch (status) {
    case 409:
        return refusal(409, BrowserUploadTexts::Exists, offset);
    case 400:
        return refusal(400, BrowserUploadTexts::Refused, offset);
    default:
        return refusal(500, BrowserUploadTexts::NotStored, offset);
    }
}
} // namespace

TusUploads::TusUploads(const UploadParts& parts, UploadHost& host) : parts_(parts), host_(host) {}

TusUploads::~TusUploads() {
    // Pieces still arriving keep what came.
    const QList<int> writing = pieces_.keys();
    for (const int slot : writing)
        connectionEnded(slot);
}

BodyRoute::Step TusUploads::start(int slot, const RequestHead& head, const QByteArray& rest) {
    if (head.method == "OPTIONS")
        return {Step::Answered, TusAnswers::options(parts_.policy.maxUploadBytes(),
                                                    AllowValue(MethodsTakenAt(head)))};
    if (!TusVersionAccepted(head))
        return {Step::Answered, refusal(412, "Tus-Resumable: 1.0.0 is required.")};
    if (!parts_.policy.uploadingAllowed())
        return {Step::Answered, refusal(403, BrowserUploadTexts::Off)};
    if (head.method == "POST")
        return create(slot, head, rest);
    const std::optional<QByteArray> id = TusUploadId(head.rawPath);
    if (!id)
        return {Step::Answered, refusal(404, "No such upload.")};
    if (head.method == "PATCH")
        return patch(slot, head, rest);
    if (head.method == "DELETE")
        return remove(*id);
    int status = 0;
    const std::shared_ptr<Upload> upload = lookup(*id, status);
    if (!upload)
        return {Step::Answered, refusal(status, "No such upload.")};
    return {Step::Answered, TusAnswers::state(upload->record)};
}

std::shared_ptr<TusUploads::Upload> TusUploads::lookup(const QByteArray& id, int& refusal) {
    const QString folder = parts_.share.shareFolder();
    std::shared_ptr<Upload> upload = uploads_.value(id);
    if (!upload || upload->folder != folder) {
        const std::optional<TusRecord> record = LoadTusRecord(folder, id);
        if (!record) {
            refusal = expired_.contains(id) ? 410 : 404;
            return {};
        }
        upload = std::make_shared<Upload>();
        upload->folder = folder;
        upload->record = *record;
        uploads_.insert(id, upload);
    }
    // A client that lost its connection asks again before this side has noticed: its old piece
    // ends here, keeping what came, so that the new request sees every byte on disk.
    if (upload->writer != 0) {
        const std::shared_ptr<Piece> piece = pieces_.value(upload->writer);
        if (piece && MonotonicMs() - piece->lastBytesMs >= stalePieceMs_) {
            const int writer = upload->writer;
            host_.closeSlot(writer);
            connectionEnded(writer); // nothing left to do when the pool already said so
        }
    }
    if (!upload->published && upload->writer == 0 && upload->record.expires <= now()) {
        RemoveTusUpload(folder, id);
        uploads_.remove(id);
        expired_.insert(id);
        refusal = 410;
        return {};
    }
    return upload;
}

BodyRoute::Step TusUploads::create(int slot, const RequestHead& head, const QByteArray& rest) {
    const std::optional<qint64> length = head.headerCount("Upload-Length") == 1
                                             ? TusByteCount(head.header("Upload-Length"))
                                             : std::nullopt;
    if (!length)
        return {Step::Answered, refusal(400, "The upload must say its length (Upload-Length).")};
    const auto metadata = ParseUploadMetadata(head.header("Upload-Metadata"));
    if (!metadata || head.headerCount("Upload-Metadata") > 1)
        return {Step::Answered, refusal(400, "Upload-Metadata cannot be read.")};
    const std::optional<QByteArray> nameBytes = UploadFileName(*metadata);
    if (!nameBytes)
        return {Step::Answered, refusal(400, "The upload must name its file (filename).")};
    // Composed (NFC), a byte-order mark kept (and so refused), as every upload's name.
    const std::optional<QString> name = ReceivedNameFromUtf8(*nameBytes);
    if (!name)
        return {Step::Answered, refusal(400, BrowserUploadTexts::Refused)};
    const qint64 limit = parts_.policy.maxUploadBytes();
    if (*length > limit)
        return {Step::Answered, refusal(413, BrowserUploadTexts::TooLarge)};
    const QString folder = parts_.share.shareFolder();
    if (host_.shareNameTaken(*name))
        return {Step::Answered, refusal(409, BrowserUploadTexts::Exists)};
    if (!IsReceivableName(*name))
        return {Step::Answered, refusal(400, BrowserUploadTexts::Refused)};

    // Bytes may come with the request that creates the upload.
    BodyLength piece = ReadBodyLength(head);
    if (piece.status == UploadHead::Status::NoLength && head.headerCount("Transfer-Encoding") == 0)
        piece = {UploadHead::Status::Ok, 0};
    if (piece.status == UploadHead::Status::NoLength)
        return {Step::Answered, refusal(411, BrowserUploadTexts::NoLength)};
    if (piece.status != UploadHead::Status::Ok)
        return {Step::Answered, refusal(400, BrowserUploadTexts::BadRequest)};
    if (piece.length > 0 && !IsUploadPieceType(head.header("Content-Type")))
        return {Step::Answered, refusal(415, "Bytes go as application/offset+octet-stream.")};
    if (piece.length > *length)
        return {Step::Answered, refusal(413, "More bytes than the upload's length.")};
    QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < *length)
        return {Step::Answered, refusal(507, BrowserUploadTexts::NoSpace)};

    // Uploads that expired meanwhile go before a new one comes.
    QSet<QByteArray> writing;
    for (const auto& upload : std::as_const(uploads_)) {
        if (upload->writer != 0)
            writing.insert(upload->record.id);
    }
    RemoveStaleTusUploads(folder, now(), writing);

    auto upload = std::make_shared<Upload>();
    upload->folder = folder;
    upload->record = {NewTusId(), *name, *length, 0, now().addMSecs(lifetimeMs_)};
    if (!CreateTusUpload(folder, upload->record))
        return {Step::Answered, refusal(500, BrowserUploadTexts::NotStored)};
    uploads_.insert(upload->record.id, upload);
    parts_.report.uploadInitiated(*name);
    if (piece.length > 0)
        return beginPiece(slot, upload, piece.length, head, rest, true);
    if (upload->record.complete()) { // an empty file
        const int status = publish(*upload);
        if (status != 204)
            return {Step::Answered, publishRefusal(status, 0)};
    }
    return {Step::Answered, TusAnswers::created(upload->record)};
}

BodyRoute::Step TusUploads::patch(int slot, const RequestHead& head, const QByteArray& rest) {
    if (!IsUploadPieceType(head.header("Content-Type")))
        return {Step::Answered, refusal(415, "Bytes go as application/offset+octet-stream.")};
    const std::optional<qint64> offset = head.headerCount("Upload-Offset") == 1
                                             ? TusByteCount(head.header("Upload-Offset"))
                                             : std::nullopt;
    if (!offset)
        return {Step::Answered, refusal(400, "The piece must say its offset (Upload-Offset).")};
    const BodyLength piece = ReadBodyLength(head);
    if (piece.status == UploadHead::Status::NoLength)
        return {Step::Answered, refusal(411, BrowserUploadTexts::NoLength)};
    if (piece.status != UploadHead::Status::Ok)
        return {Step::Answered, refusal(400, BrowserUploadTexts::BadRequest)};
    const UploadChecksum checksum = ParseUploadChecksum(head);
    if (checksum.status == UploadChecksum::Status::Unsupported ||
        checksum.status == UploadChecksum::Status::Bad)
        return {Step::Answered, refusal(400, "Upload-Checksum cannot be checked.")};

    int status = 0;
    const std::shared_ptr<Upload> upload = lookup(*TusUploadId(head.rawPath), status);
    if (!upload)
        return {Step::Answered, refusal(status, "No such upload.")};
    TusRecord& record = upload->record;
    // One writer at a time: the other piece's connection may not have ended yet.
    if (upload->writer != 0)
        return {Step::Answered, refusal(423, "Another piece of this upload is arriving.")};
    if (*offset != record.offset)
        return {Step::Answered, refusal(409, "The offset is not the upload's.", record.offset)};
    if (piece.length > record.length - record.offset)
        return {Step::Answered, refusal(413, "More bytes than the upload's length.")};
    if (upload->published)
        return {Step::Answered, TusAnswers::pieceTaken(record)};
    return beginPiece(slot, upload, piece.length, head, rest, false);
}

BodyRoute::Step TusUploads::remove(const QByteArray& id) {
    int status = 0;
    const std::shared_ptr<Upload> upload = lookup(id, status);
    if (!upload)
        return {Step::Answered, refusal(status, "No such upload.")};
    if (upload->writer != 0)
        return {Step::Answered, refusal(423, "A piece of this upload is arriving.")};
    // Nobody on the network removes a file of the share folder.
    if (upload->published)
        return {Step::Answered, refusal(409, "The upload is complete: it is a file of the share.")};
    RemoveTusUpload(upload->folder, id);
    uploads_.remove(id);
    return {Step::Answered, TusAnswers::removed()};
}

BodyRoute::Step TusUploads::beginPiece(int slot, const std::shared_ptr<Upload>& upload,
                                       qint64 length, const RequestHead& head,
                                       const QByteArray& rest, bool creating) {
    const UploadChecksum checksum = ParseUploadChecksum(head);
    auto piece = std::make_shared<Piece>();
    piece->upload = upload;
    piece->file =
        std::make_unique<TusDataFile>(TusFiles::dataPath(upload->folder, upload->record.id));
    // Bytes past the offset are ones no info counted: a piece a crash cut off.
    if (!piece->file->isOpen() || !piece->file->startAt(upload->record.offset))
        return {Step::Answered, refusal(500, BrowserUploadTexts::NotStored)};
    piece->start = piece->counted = upload->record.offset;
    piece->remaining = length;
    piece->creating = creating;
    piece->lastBytesMs = MonotonicMs();
    if (checksum.status == UploadChecksum::Status::Ok) {
        piece->hash.emplace(checksum.algorithm);
        piece->expectedDigest = checksum.digest;
    }
    upload->writer = slot;
    pieces_.insert(slot, piece);
    if (length > 0 && head.header("Expect").toLower() == "100-continue")
        host_.sendOnSlot(slot, ContinueAnswer());
    return body(slot, *piece, rest);
}

BodyRoute::Step TusUploads::feed(int slot, const QByteArray& chunk) {
    const std::shared_ptr<Piece> piece = pieces_.value(slot);
    if (!piece)
        return {Step::Receiving, {}};
    return body(slot, *piece, chunk);
}

BodyRoute::Step TusUploads::body(int slot, Piece& piece, const QByteArray& bytes) {
    // Bytes beyond the body's length belong to no piece.
    const qint64 take = std::min<qint64>(piece.remaining, bytes.size());
    if (take > 0)
        piece.lastBytesMs = MonotonicMs();
    const int error = piece.file->write(bytes.constData(), take);
    if (piece.hash)
        piece.hash->addData(QByteArrayView(bytes).first(take));
    piece.remaining -= take;
    if (error != 0) {
        // What did reach the disk is kept: the upload goes on from there once there is room.
        if (piece.hash)
            piece.file->truncateTo(piece.start);
        else
            commit(piece);
        const TusRecord& record = piece.upload->record;
        if (error == ENOSPC || error == EDQUOT)
            return endPiece(slot, refusal(507, BrowserUploadTexts::NoSpace, record.offset));
        return endPiece(slot, refusal(500, BrowserUploadTexts::NotStored, record.offset));
    }
    if (!piece.hash && piece.file->position() - piece.counted >= CommitEvery && !commit(piece))
        return endPiece(slot, refusal(500, BrowserUploadTexts::NotStored));
    if (piece.remaining > 0)
        return {Step::Receiving, {}};
    return finish(slot, piece);
}

BodyRoute::Step TusUploads::finish(int slot, Piece& piece) {
    Upload& upload = *piece.upload;
    if (piece.hash && piece.hash->result() != piece.expectedDigest) {
        piece.file->truncateTo(piece.start);
        return endPiece(slot, refusal(460, "Checksum Mismatch", upload.record.offset));
    }
    if (!commit(piece))
        return endPiece(slot, refusal(500, BrowserUploadTexts::NotStored));
    if (upload.record.complete()) {
        piece.file.reset();
        const int status = publish(upload);
        if (status != 204)
            return endPiece(slot, publishRefusal(status, upload.record.offset));
    }
    return endPiece(slot, piece.creating ? TusAnswers::created(upload.record)
                                         : TusAnswers::pieceTaken(upload.record));
}

bool TusUploads::commit(Piece& piece) {
    Upload& upload = *piece.upload;
    if (piece.file->position() == piece.counted && upload.record.offset == piece.counted)
        return true;
    if (!piece.file->sync())
        return false;
    TusRecord record = upload.record;
    record.offset = piece.file->position();
    record.expires = now().addMSecs(lifetimeMs_);
    if (!SaveTusRecord(upload.folder, record))
        return false;
    upload.record = record;
    piece.counted = record.offset;
    return true;
}

int TusUploads::publish(Upload& upload) {
    const TusRecord& record = upload.record;
    // The name is checked again: a file of that name may have come while the bytes did. The
    // data then stays under the upload until it expires; a later empty piece tries again.
    if (nameTaken(upload.folder, record.name))
        return 409;
    if (!IsReceivableName(record.name))
        return 400;
    const QString data = TusFiles::dataPath(upload.folder, record.id);
    if (!RenameNoReplace(data, upload.folder + QLatin1Char('/') + record.name))
        return nameTaken(upload.folder, record.name) ? 409 : 500;
    QFile::remove(TusFiles::infoPath(upload.folder, record.id));
    upload.published = true;
    AnnounceReceivedFile(parts_, host_, record.name);
    return 204;
}

bool TusUploads::nameTaken(const QString& folder, const QString& name) const {
    return folder == parts_.share.shareFolder() ? host_.shareNameTaken(name)
                                                : IsShareNameTaken(folder, name);
}

BodyRoute::Step TusUploads::endPiece(int slot, QByteArray answer) {
    if (const std::shared_ptr<Piece> piece = pieces_.take(slot))
        piece->upload->writer = 0;
    return {Step::Answered, std::move(answer)};
}

void TusUploads::connectionEnded(int slot) {
    const std::shared_ptr<Piece> piece = pieces_.take(slot);
    if (!piece)
        return;
    // A piece with a checksum cannot be checked once it breaks off: none of it is kept.
    if (piece->hash)
        piece->file->truncateTo(piece->start);
    else
        commit(*piece);
    piece->upload->writer = 0;
}

#pragma once

#include "BodyRoute.h"
#include "ReceivedFiles.h"
#include "TusStore.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <memory>

class UploadHost;

// Resumable uploads (the tus 1.0 protocol with its creation, creation-with-upload,
// termination, expiration and checksum extensions) at /tus/:
//
//   POST   /tus/      Upload-Length, Upload-Metadata "filename <base64>"  -> 201, Location
//   HEAD   /tus/ID    -> Upload-Offset, Upload-Length
//   PATCH  /tus/ID    Upload-Offset, the next bytes                     -> 204, the new offset
//   DELETE /tus/ID    -> 204, the partial data gone
//
// Under the rules of every other upload: "Allow Uploading", MaxUploadMB, the name rule, never
// over an existing file. The bytes go into the hidden files of TusStore, synced before the
// offset that counts them is written, so a crash loses at most the piece in flight and an
// upload goes on across restarts until it expires. One piece of an upload is written at a time:
// a second one is refused (423) while the first still brings bytes.
// Complete, the file takes its name (unless a file of that name came meanwhile: the data then
// stays until it expires) and is announced as every received file is, once.
class TusUploads : public BodyRoute {
public:
    TusUploads(const UploadParts& parts, UploadHost& host);
    ~TusUploads() override;

    Step start(int slot, const RequestHead& head, const QByteArray& rest) override;
    Step feed(int slot, const QByteArray& chunk) override;
    // What the piece brought so far is kept (synced and counted), unless it carried a checksum
    // that can no longer be checked.
    void connectionEnded(int slot) override;

    // How long an upload is kept after its last piece.
    static constexpr qint64 DefaultLifetimeMs = 24LL * 60 * 60 * 1000;
    void setLifetime(qint64 ms) { lifetimeMs_ = ms; }
    // A piece that has brought nothing for this long gives way to a new request for its upload
    // (its connection is closed; what it brought is kept).
    static constexpr qint64 DefaultStalePieceMs = 5000;
    void setStalePiece(qint64 ms) { stalePieceMs_ = ms; }
    // Within one long piece, bytes are synced and counted every this many.
    static constexpr qint64 CommitEvery = 64LL * 1024 * 1024;

    struct Upload;
    struct Piece;

private:
    Step create(int slot, const RequestHead& head, const QByteArray& rest);
    Step patch(int slot, const RequestHead& head, const QByteArray& rest);
    Step remove(const QByteArray& id);
    // The upload of that id in the share folder, or the status that refuses it (404, 410).
    std::shared_ptr<Upload> lookup(const QByteArray& id, int& refusal);
    Step beginPiece(int slot, const std::shared_ptr<Upload>& upload, qint64 length,
                    const RequestHead& head, const QByteArray& rest, bool creating);
    Step body(int slot, Piece& piece, const QByteArray& bytes);
    Step finish(int slot, Piece& piece);
    // The piece's bytes are on disk and counted; false when that fails.
    bool commit(Piece& piece);
    // A complete upload takes its name: the status to answer (204/201 when done).
    int publish(Upload& upload);
    // Whether the upload's folder holds an entry of that name in any case: what the server knows
    // of the share folder's names, or the folder itself when it is shared no longer.
    bool nameTaken(const QString& folder, const QString& name) const;
    Step endPiece(int slot, QByteArray answer);

    UploadParts parts_;
    UploadHost& host_;
    qint64 lifetimeMs_ = DefaultLifetimeMs;
    qint64 stalePieceMs_ = DefaultStalePieceMs;
    QHash<QByteArray, std::shared_ptr<Upload>> uploads_; // by id
    QHash<int, std::shared_ptr<Piece>> pieces_;          // by slot
    QSet<QByteArray> expired_;                           // ids answered 410 from now on
};

#pragma once

#include "ReceivedFiles.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class UserInteraction;
class UploadTempFile;

// What the receiver needs of the connection pool and the content.
class UploadHost {
public:
    virtual ~UploadHost() = default;
    virtual void sendOnSlot(int slot, const QByteArray& bytes) = 0;
    virtual void closeSlot(int slot) = 0;
    // True when the share folder holds an entry of this name in any case (hidden ones need not
    // be known: no upload takes such a name).
    virtual bool shareNameTaken(const QString& name) = 0;
    // A received file has taken its name: it is offered soon, without the loop waiting for it.
    virtual void fileReceived(const QString& name) = 0;
    // The slot's upload has more to take than one turn allows: it is fed again (with no new
    // bytes) once the event loop has turned.
    virtual void resumeLater(int slot) = 0;
    // The address the slot's connection comes from.
    virtual QString peerAddressOf(int slot) const = 0;
};

// The one upload the server receives at a time.
struct UploadState {
    bool receiving = false;
    bool transferInProgress = false; // keeps the upload's connection open after its reply
    int slot = 0;                    // 0 when none
    QString fileName;
};

// True when a peer may create a file of this name in the share folder: the share folder's name
// rule for uploads (IsUploadableName), in at most 255 bytes on disk.
bool IsAcceptableUploadName(const QString& name);

// The receiving side of the peer upload. A sender connects, sends "UPLOAD FILE||name||",
// waits for "BEGINTRANSFER", then sends the file's bytes and "END" (recognised as the last three
// bytes of a received chunk). The file is written as it arrives, under a hidden name, and takes
// its own name at "END" unless a file of that name (in any case) appeared meanwhile.
class UploadReceiver {
public:
    UploadReceiver(const UploadParts& parts, UserInteraction& interaction, UploadHost& host);
    ~UploadReceiver();

    // Takes the chunk received on the slot when it is upload traffic (data of the running
    // upload, a command, or the start of a command still waiting for its name). Otherwise
    // answers the request text to handle, which can include bytes held back before.
    std::optional<QByteArray> dispatch(int slot, const QByteArray& chunk);

    // The slot's connection has ended (closed here, by the peer, or failed): an unfinished
    // upload on it is abandoned, its hidden partial file removed.
    void connectionEnded(int slot);

    const UploadState& state() const { return state_; }
    // The connection must stay open after its reply: it carries the running upload.
    bool keepsOpen(int slot) const { return state_.transferInProgress && state_.slot == slot; }

    static constexpr char Command[] = "UPLOAD FILE";
    static constexpr char Begin[] = "BEGINTRANSFER";
    static constexpr char Terminator[] = "END";
    static constexpr char Received[] = "File received.";
    // A command whose name has not closed within this many bytes is refused.
    static constexpr qsizetype CommandLimit = 4096;

private:
    std::optional<QByteArray> commandOrRequest(int slot, QByteArray text);
    void command(int slot, const QByteArray& text, qsizetype nameStart, qsizetype nameEnd);
    bool nameTaken(const QString& name) const;
    void data(const QByteArray& chunk);
    void write(const QByteArray& bytes);
    // Every received file ends here: named, announced, counted and offered.
    void complete();
    void publish();
    void clear();
    void abandon();

    UploadParts parts_;
    UserInteraction& interaction_;
    UploadHost& host_;
    UploadState state_;
    std::unique_ptr<UploadTempFile> file_; // of the running upload
    QHash<int, QByteArray> held_; // command bytes waiting for the rest of the name, by slot
};

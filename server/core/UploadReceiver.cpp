#include "UploadReceiver.h"

#include "ActivityReport.h"
#include "ReceivedFiles.h"
#include "ServerCounters.h"
#include "ShareLocation.h"
#include "ShareNames.h"
#include "UploadPolicy.h"
#include "UploadTempFile.h"
#include "UserInteraction.h"

#include <QFile>

#include <climits>
#include <stdexcept>

namespace {
const QByteArray commandWord = UploadReceiver::Command;
const QByteArray separator = "||";

// Senders of old wrote names in Latin-1: bytes that are not UTF-8 are read so.
QString nameText(const QByteArray& bytes) {
    return ReceivedNameFromUtf8(bytes).value_or(ReceivedName(QString::fromLatin1(bytes)));
}
} // namespace

bool IsAcceptableUploadName(const QString& name) {
    // Longer names cannot be created: refused before the file is sent, not after.
    return IsUploadableName(name) && QFile::encodeName(name).size() <= NAME_MAX;
}

UploadReceiver::UploadReceiver(const UploadParts& parts, UserInteraction& interaction,
                               UploadHost& host)
    : parts_(parts), interaction_(interaction), host_(host) {}

UploadReceiver::~UploadReceiver() {
    if (state_.receiving)
        abandon();
}

std::optional<QByteArray> UploadReceiver::dispatch(int slot, const QByteArray& chunk) {
    if (state_.receiving && state_.slot == slot) {
        data(chunk);
        return std::nullopt;
    }
    return commandOrRequest(slot, held_.take(slot) + chunk);
}

std::optional<QByteArray> UploadReceiver::commandOrRequest(int slot, QByteArray text) {
    const bool started = text.startsWith(commandWord);
    if (!started && !commandWord.startsWith(text))
        return text; // a request
    // The command and its name may arrive in several chunks: wait for the name's closing "||".
    const qsizetype nameStart = started ? text.indexOf(separator, commandWord.size()) : -1;
    const qsizetype nameEnd = nameStart < 0 ? -1 : text.indexOf(separator, nameStart + 2);
    if (nameEnd < 0) {
        if (text.size() > CommandLimit)
            host_.closeSlot(slot);
        else
            held_.insert(slot, text);
        return std::nullopt;
    }
    if (state_.receiving)
        return std::nullopt; // another upload runs: the command is dropped
    // A third "||" means the name itself holds one ("a||b.zip"): taking "a" would store the
    // rest of the name and its separator as the file's first bytes.
    if (text.indexOf(separator, nameEnd + 2) >= 0) {
        host_.closeSlot(slot);
        return std::nullopt;
    }
    command(slot, text, nameStart + 2, nameEnd);
    return std::nullopt;
}

bool UploadReceiver::nameTaken(const QString& name) const {
    return host_.shareNameTaken(name);
}

void UploadReceiver::command(int slot, const QByteArray& text, qsizetype nameStart,
                             qsizetype nameEnd) {
    QByteArray nameBytes = text.mid(nameStart, nameEnd - nameStart);
    while (nameBytes.endsWith(' '))
        nameBytes.chop(1);
    const QString name = nameText(nameBytes);
    if (!parts_.policy.uploadingAllowed() || !IsReceivableName(name) || nameTaken(name)) {
        host_.closeSlot(slot);
        return;
    }

    parts_.report.uploadInitiated(name);
    auto file = std::make_unique<UploadTempFile>(parts_.share.shareFolder());
    if (!file->created())
        throw std::runtime_error("cannot create the upload's file");
    file_ = std::move(file);
    state_ = {true, true, slot, name};
    host_.sendOnSlot(slot, Begin);

    const QByteArray rest = text.mid(nameEnd + 2);
    if (!rest.endsWith(Terminator)) {
        write(rest);
        return;
    }
    // The whole upload came with its command: it ends as any other, then says so.
    write(rest.chopped(3));
    complete();
    interaction_.notice(QString::fromLatin1(Received));
}

void UploadReceiver::data(const QByteArray& chunk) {
    if (!chunk.endsWith(Terminator)) {
        write(chunk);
        return;
    }
    write(chunk.chopped(3));
    complete();
}

void UploadReceiver::complete() {
    publish();
    const int slot = state_.slot;
    const QString name = state_.fileName;
    clear();
    host_.closeSlot(slot);
    AnnounceReceivedFile(parts_, host_, name);
}

void UploadReceiver::write(const QByteArray& bytes) {
    if (!file_->write(bytes))
        throw std::runtime_error("cannot write the upload's file");
}

// A failure leaves the upload running: the connection is closed for it, which abandons it.
void UploadReceiver::publish() {
    // The name was free when the command came; a file of it in another case may have come since.
    if (nameTaken(state_.fileName))
        throw std::runtime_error("the upload's name was taken meanwhile");
    if (!file_->publishAs(parts_.share.shareFile(state_.fileName)))
        throw std::runtime_error("cannot give the upload its name");
    file_.reset();
}

void UploadReceiver::clear() {
    state_ = {};
}

void UploadReceiver::abandon() {
    file_.reset(); // removes the hidden file
    clear();
}

void UploadReceiver::connectionEnded(int slot) {
    held_.remove(slot);
    if (state_.receiving && state_.slot == slot)
        abandon();
}

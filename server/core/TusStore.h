#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

// A resumable upload as it lies in the share folder between its pieces, across restarts: its
// bytes in the hidden file ".tavlo-tus-ID" and beside them ".tavlo-tus-ID.info", which holds
// the file's name, its length, how many of its bytes are on disk and when it expires. The info
// is rewritten (whole, through a renamed copy) only after the bytes it counts have been synced,
// so after a crash it never claims bytes the disk does not hold; bytes past it are cut off when
// the upload goes on.
struct TusRecord {
    QByteArray id;
    QString name; // the name the file takes when complete
    qint64 length = 0;
    qint64 offset = 0; // bytes on disk
    QDateTime expires; // UTC

    bool complete() const { return offset == length; }
};

namespace TusFiles {
// What every such file's name starts with: not the prefix of the other uploads' temporary
// files, whose leftovers go at every start.
inline constexpr char Prefix[] = ".tavlo-tus-";
inline constexpr char InfoSuffix[] = ".info";
QString dataPath(const QString& folder, const QByteArray& id);
QString infoPath(const QString& folder, const QByteArray& id);
} // namespace TusFiles

// A new upload id: 128 bits of the system's random source, in hexadecimal.
QByteArray NewTusId();

// Creates the upload's empty data file (never opening an existing one) and its info; false
// when either cannot be written, and then neither is left.
bool CreateTusUpload(const QString& folder, const TusRecord& record);
// Writes the info anew (synced, then renamed over the old one); false when it cannot be.
bool SaveTusRecord(const QString& folder, const TusRecord& record);
// The upload as its info says, its offset no more than the data file holds; nothing when the
// upload is not there or its info cannot be read.
std::optional<TusRecord> LoadTusRecord(const QString& folder, const QByteArray& id);
// Both files go.
void RemoveTusUpload(const QString& folder, const QByteArray& id);
// Removes uploads that have expired and every file of the kind that is not part of a whole
// upload (a data file without its info, an info without its data, an unreadable info, the copy
// of an info that was being written); uploads in `keep` stay whatever their state.
void RemoveStaleTusUploads(const QString& folder, const QDateTime& now,
                           const QSet<QByteArray>& keep = {});

// An upload's data file opened to take its next bytes at its offset.
//
//   TusDataFile file(path);
//   file.startAt(record.offset);  // cuts off what no info counts
//   file.write(bytes); file.sync(); SaveTusRecord(...);
class TusDataFile {
public:
    explicit TusDataFile(const QString& path);
    ~TusDataFile();
    TusDataFile(const TusDataFile&) = delete;
    TusDataFile& operator=(const TusDataFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Cuts the file to `offset` bytes and puts the next write there.
    bool startAt(qint64 offset);
    // 0 when every byte was written, else the error (ENOSPC when the disk is full); the bytes
    // that did go are counted by position().
    int write(const char* data, qint64 size);
    qint64 position() const { return position_; }
    // The bytes written are on disk.
    bool sync();
    // Drops the bytes after `offset` (a piece that is not kept).
    bool truncateTo(qint64 offset);

private:
    int fd_ = -1;
    qint64 position_ = 0;
};

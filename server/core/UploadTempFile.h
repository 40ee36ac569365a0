#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// An upload is received into a hidden file beside its final one and takes its final name only
// when complete, so a crash or a lost connection never leaves a partial file that is offered,
// served, or in the way of the next try. Names with a leading dot are never listed.
class UploadTempFile {
public:
    // What every such file's name starts with; the rest is random.
    static constexpr char Prefix[] = ".tavlo-upload-";

    // Creates a new file of that kind in the folder, never opening an existing one; created()
    // is false when none could be.
    explicit UploadTempFile(const QString& folder);
    // Removes the file unless it was published.
    ~UploadTempFile();
    UploadTempFile(const UploadTempFile&) = delete;
    UploadTempFile& operator=(const UploadTempFile&) = delete;

    bool created() const { return file_.isOpen() || published_; }
    QString path() const { return file_.fileName(); }
    // False when the bytes cannot be written.
    bool write(const QByteArray& bytes);
    // Writes out and closes the file and gives it its final name, never replacing what is there.
    // False when that fails; the file is then still removed by the destructor.
    bool publishAs(const QString& finalPath);
    // The same, taking the place of the file at `finalPath` (the caller has decided it may).
    bool publishOver(const QString& finalPath);

private:
    QFile file_;
    bool published_ = false;
};

// Renames without ever replacing an existing file: false when `to` exists or the rename fails.
// Where the file system refuses a rename with that guarantee, links and then unlinks.
bool RenameNoReplace(const QString& from, const QString& to);
// The fallback alone: a hard link to `to` (which fails when it exists), then `from` unlinked.
bool LinkThenUnlink(const QString& from, const QString& to);

// Removes what unfinished uploads of an earlier run left in the folder.
void RemoveUploadLeftovers(const QString& folder);

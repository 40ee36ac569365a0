#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;

// Writes the whole file or leaves the old one as it was: the bytes go to a temporary file that
// replaces the old one only once complete. False with the reason when it fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// The same in two steps, for a writer whose slow part (writing, syncing a large file) runs on
// another thread than the moment the new content is to appear. Dropped before commit(), the
// old file stays as it was and the temporary file goes.
//
//   AtomicFileWrite page(path);
//   if (!page.write(bytes, &error)) report(error);    // any thread
//   ...
//   if (!page.commit(&error)) report(error);          // later: the name is given at once
class AtomicFileWrite {
public:
    explicit AtomicFileWrite(const QString& path);
    ~AtomicFileWrite();
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

    // Writes the bytes, whole and on disk, beside the file; false with the reason.
    bool write(const QByteArray& bytes, QString* error);
    // Gives the written bytes the file's name, replacing the old one; false with the reason
    // (also when write() failed or was not called).
    bool commit(QString* error);

private:
    std::unique_ptr<QSaveFile> file_;
    bool written_ = false;
};

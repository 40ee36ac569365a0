#include "TusStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char Magic[] = "tavlo-tus 1";

QString fileOf(const QString& folder, const QByteArray& id, const char* suffix = "") {
    return folder + QLatin1Char('/') + QLatin1String(TusFiles::Prefix) + QLatin1String(id) +
           QLatin1String(suffix);
}

QByteArray infoText(const TusRecord& record) {
    return QByteArray(Magic) + "\nname " + record.name.toUtf8().toBase64() + "\nlength " +
           QByteArray::number(record.length) + "\noffset " + QByteArray::number(record.offset) +
           "\nexpires " + QByteArray::number(record.expires.toMSecsSinceEpoch()) + "\n";
}

std::optional<qint64> number(const QByteArray& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// The id an upload's file belongs to, and whether it is the info; nothing for any other name.
struct FileOf {
    QByteArray id;
    bool info = false;
};
std::optional<FileOf> uploadFileOf(const QString& name) {
    const QString prefix = QLatin1String(TusFiles::Prefix);
    if (!name.startsWith(prefix))
        return std::nullopt;
    QString rest = name.mid(prefix.size());
    FileOf file;
    if (rest.endsWith(QLatin1String(TusFiles::InfoSuffix))) {
        file.info = true;
        rest.chop(int(qstrlen(TusFiles::InfoSuffix)));
    }
    if (rest.size() != 32)
        return std::nullopt;
    for (const QChar c : rest) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    }
    file.id = rest.toLatin1();
    return file;
}
} // namespace

QString TusFiles::dataPath(const QString& folder, const QByteArray& id) {
    return fileOf(folder, id);
}

QString TusFiles::infoPath(const QString& folder, const QByteArray& id) {
    return fileOf(folder, id, InfoSuffix);
}

QByteArray NewTusId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

bool CreateTusUpload(const QString& folder, const TusRecord& record) {
    QFile data(TusFiles::dataPath(folder, record.id));
    if (!data.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    data.close();
    if (SaveTusRecord(folder, record))
        return true;
    data.remove();
    return false;
}

bool SaveTusRecord(const QString& folder, const TusRecord& record) {
    QSaveFile info(TusFiles::infoPath(folder, record.id));
    if (!info.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = infoText(record);
    return info.write(text) == text.size() && info.commit();
}

std::optional<TusRecord> LoadTusRecord(const QString& folder, const QByteArray& id) {
    QFile info(TusFiles::infoPath(folder, id));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = info.read(64 * 1024).split('\n');
    if (lines.isEmpty() || lines.first() != Magic)
        return std::nullopt;
    TusRecord record;
    record.id = id;
    std::optional<qint64> length, offset, expires;
    bool named = false;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray key = line.left(blank);
        const QByteArray value = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (key == "name") {
            record.name = QString::fromUtf8(QByteArray::fromBase64(value));
            named = !record.name.isEmpty();
        } else if (key == "length") {
            length = number(value);
        } else if (key == "offset") {
            offset = number(value);
        } else if (key == "expires") {
            expires = number(value);
        }
    }
    if (!named || !length || !offset || !expires || *offset > *length)
        return std::nullopt;
    const QFileInfo data(TusFiles::dataPath(folder, id));
    if (!data.isFile() || data.isSymLink())
        return std::nullopt;
    record.length = *length;
    // The info is written after its bytes are synced; should the disk still hold fewer, the
    // upload goes on from what it holds.
    record.offset = std::min(*offset, data.size());
    record.expires = QDateTime::fromMSecsSinceEpoch(*expires, Qt::UTC);
    return record;
}

void RemoveTusUpload(const QString& folder, const QByteArray& id) {
    QFile::remove(TusFiles::infoPath(folder, id));
    QFile::remove(TusFiles::dataPath(folder, id));
}

void RemoveStaleTusUploads(const QString& folder, const QDateTime& now,
                           const QSet<QByteArray>& keep) {
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QLatin1String(TusFiles::Prefix) + QLatin1Char('*')},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QSet<QByteArray> whole;
    for (const QString& name : names) {
        const std::optional<FileOf> file = uploadFileOf(name);
        if (file && keep.contains(file->id))
            continue;
        if (file && file->info) {
            const std::optional<TusRecord> record = LoadTusRecord(folder, file->id);
            if (record && record->expires > now) {
                whole.insert(file->id);
                continue;
            }
        }
        if (file && !file->info)
            continue; // decided with its info below
        QFile::remove(dir.filePath(name));
    }
    for (const QString& name : names) {
        const std::optional<FileOf> file = uploadFileOf(name);
        if (file && !file->info && !whole.contains(file->id) && !keep.contains(file->id))
            QFile::remove(dir.filePath(name));
    }
}

TusDataFile::TusDataFile(const QString& path) {
    // Never through a link someone put in the share folder under this name.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
}

TusDataFile::~TusDataFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool TusDataFile::startAt(qint64 offset) {
    return truncateTo(offset);
}

int TusDataFile::write(const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return EIO;
        data += done;
        size -= done;
        position_ += done;
    }
    return 0;
}

bool TusDataFile::sync() {
    return ::fdatasync(fd_) == 0;
}

bool TusDataFile::truncateTo(qint64 offset) {
    if (fd_ < 0 || ::ftruncate(fd_, offset) != 0)
        return false;
    position_ = offset;
    return ::lseek(fd_, offset, SEEK_SET) == offset;
}

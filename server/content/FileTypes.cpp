#include "FileTypes.h"

#include "DataFile.h"

#include <QFile>

#include <stdexcept>

int FileTypes::find(const QString& extension) const {
    for (int i = 0; i < RowCount; ++i)
        if (rows_[static_cast<size_t>(i)].extension.compare(extension, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

void FileTypes::clear() {
    rows_.fill(Row{});
}

void FileTypes::load(const QString& path) {
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::ReadLines);
    if (!file) {
        if (!OpenDataFile(path, FileOpenMode::CreateLines))
            throw std::runtime_error("cannot create " + path.toStdString());
        file = OpenDataFile(path, FileOpenMode::ReadLines);
        if (!file)
            throw std::runtime_error("cannot read " + path.toStdString());
    }
    clear();
    int next = 0;
    QByteArray bytes;
    while (file->readLine(bytes)) {
        if (bytes.isEmpty())
            continue;
        if (next == RowCount)
            throw std::runtime_error("filetypes.dat holds more than 100 types");
        const QString line = QString::fromUtf8(bytes);
        Row& r = rows_[static_cast<size_t>(next++)];
        r.flag = line.back();
        r.extension = line.chopped(1);
    }
    for (Row& r : rows_)
        if (r.extension.isEmpty())
            r.flag = Shown;
}

QByteArray FileTypes::format() const {
    QByteArray text;
    for (const Row& r : rows_)
        if (!r.extension.isEmpty())
            text += (r.extension + r.flag).toUtf8() + "\r\n";
    return text;
}

void FileTypes::save(const QString& path) const {
    std::unique_ptr<DataFile> file = OpenDataFile(path, FileOpenMode::CreateLines);
    if (!file || !file->writeBytes(format()))
        throw std::runtime_error("cannot write " + path.toStdString());
    file->close();
}

bool FileTypes::IsVisibleType(const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        !name.contains(QLatin1Char('.')))
        return false;
    const QString extension = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    int number = find(extension);
    if (number == 0) {
        number = find(QString());
        if (number == 0)
            return false;
        row(number).extension = extension; // the free row keeps its flag
    }
    return row(number).flag == Shown;
}

bool FileTypes::addShown(const QString& extension) {
    if (find(extension) != 0)
        return true;
    const int number = find(QString());
    if (number == 0)
        return false;
    row(number) = Row{extension, Shown};
    return true;
}

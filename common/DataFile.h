#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Mode codes of OpenDataFile.
enum class FileOpenMode {
    CreateLines = 1,    // create or truncate for writing lines
    ReadLines = 2,      // read lines
    AppendLines = 3,    // append lines; created when missing
    ReadWriteBytes = 5, // read and write bytes at any position; created when missing
};

// An open data file. Text is bytes, one byte per character. A line ends at CR or CR LF; a line
// feed alone does not end a line. Every written line is followed by CR LF.
class DataFile {
public:
    explicit DataFile(std::unique_ptr<QFile> file);

    // Next line without its end; false at the end of the file. A last line without an end
    // is still returned.
    bool readLine(QByteArray& line);
    // The same, keeping at most maxLength bytes: a longer line is passed over to its end
    // without being kept (line empty, tooLong set), so memory stays bounded whatever the file.
    bool readLine(QByteArray& line, qsizetype maxLength, bool& tooLong);
    bool atEnd();
    // Every remaining line, each followed by CR LF (so a missing final line end is added).
    QByteArray readAllLines();

    bool writeLine(const QByteArray& line);
    bool writeBytes(const QByteArray& bytes);
    // Reads up to maxSize bytes at the current position.
    QByteArray readBytes(qint64 maxSize);
    bool seek(qint64 position);
    qint64 size() const;
    bool flush();
    void close();
    QString path() const;

private:
    bool fill();

    std::unique_ptr<QFile> file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
};

// Opens path in the mode of the code; nullptr for any failure or an unknown code.
std::unique_ptr<DataFile> OpenDataFile(const QString& path, int mode);
inline std::unique_ptr<DataFile> OpenDataFile(const QString& path, FileOpenMode mode) {
    return OpenDataFile(path, static_cast<int>(mode));
}

#pragma once

// What the search tests share: a program folder with a known result template, a display that
// records every status and pause in order, and pages in the entry-line form.

#include "SearchDisplay.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

namespace searching {

// The result template the tests put into the program folder, so result.htm can be compared
// byte for byte.
inline const QByteArray kBlank = "<html>\r\n<head><meta charset=utf-8><title>Search "
                                 "results</title></head>\r\n<body>\r\n<div class=Section1>\r\n";
inline const QByteArray kClosing = "</div>\r\n</body>\r\n</html>\r\n";

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A page with one entry (or other) line per item, between a head and a tail.
inline QByteArray page(const QList<QByteArray>& lines) {
    QByteArray bytes = "<html>\r\n<body>\r\n<div class=Section1>\r\n";
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes + "</div>\r\n</body>\r\n</html>\r\n";
}

// The result line of a file as the page must hold it (written out, not built by the code under
// test): the link percent-encoded, the text escaped.
inline QByteArray hit(const QString& address, const QByteArray& link, const QByteArray& text) {
    const QByteArray server = "http://" + address.toUtf8() + '/';
    return "<p class=MsoNormal><a href=" + server + link + '>' + server + text + "</a></p>\r\n";
}

// Every file of a program folder and of its folder of fetched lists ("servers/...") with its
// bytes.
inline QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& sub : {QString(), QStringLiteral("servers/")}) {
        const QStringList names = QDir(folder + u'/' + sub).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : names)
            files.insert(sub + name, readFileBytes(folder + u'/' + sub + name));
    }
    return files;
}

// Records statuses, pauses, the matches shown and the button's state, in the order they come.
class RecordingDisplay : public SearchDisplay {
public:
    QStringList log;

    void setStatus(const QString& text) override {
        log << QStringLiteral("status ") + text;
        status = text;
    }
    void setMatches(const QString& text) override { log << QStringLiteral("matches ") + text; }
    void setSearchEnabled(bool enabled) override {
        log << (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    }
    void pause(int seconds) { log << QStringLiteral("pause ") + QString::number(seconds); }

    QString status;
};

} // namespace searching

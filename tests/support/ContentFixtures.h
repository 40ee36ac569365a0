#pragma once

// Small share folders for the tests of the content and of the load sequence that builds it.

#include "TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

namespace fixture {

// An index.htm with relative links, and the same page once the address is written into them,
// followed by the empty lines the rewrite leaves.
inline const QByteArray kIndex =
    "<html>\r\n<div class=Section1>\r\n<p><a href=/files.htm>Files</a></p>\r\n"
    "<p><a href=/help.htm>Help</a>&nbsp;</p>\r\n</div>\r\n</html>\r\n";

inline QByteArray indexWith(const QByteArray& address, int emptyLines) {
    return "<html>\r\n<div class=Section1>\r\n<p><a href=http://" + address +
           "/files.htm>Files</a></p>\r\n<p><a href=http://" + address +
           "/help.htm>Help</a>&nbsp;</p>\r\n</div>\r\n</html>\r\n" +
           QByteArray("\r\n").repeated(emptyLines);
}

// A files_blank.htm with its anchor on the third line.
inline const QByteArray kBlankPage = "<html>\r\n<body>\r\n<div class=Section1>\r\n</div>\r\n"
                                     "</body>\r\n</html>\r\n";

// Text of files.htm for kBlankPage with these entry lines after the anchor.
inline QByteArray filesPage(const QList<QByteArray>& entries) {
    QByteArray text = "<html>\r\n<body>\r\n<div class=Section1>\r\n";
    for (const QByteArray& e : entries)
        text += e + "\r\n";
    return text + "</div>\r\n</body>\r\n</html>\r\n\r\n";
}

inline QByteArray entry(const QByteArray& address, const QByteArray& name) {
    return "<p class=MsoNormal><a href=http://" + address + "/" + name + ">http://" + address +
           "/" + name + "</a></p>";
}

// A share folder holding files_blank.htm and the named entries; a name ending in '/' is made a
// sub-folder.
inline void populate(const TempFolder& share, const QStringList& names,
                     const QByteArray& blank = kBlankPage) {
    share.write(QStringLiteral("files_blank.htm"), blank);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1Char('/')))
            QDir(share.path()).mkpath(name.chopped(1));
        else
            share.write(name, "content of " + name.toUtf8());
    }
}

// Where each content test starts: no settings, no file types saved in the program folder, and
// a new share folder holding a.zip, b.mp3, files_blank.htm and kIndex as index.htm.
inline std::unique_ptr<TempFolder> freshStart(const TempProgramFolder& program) {
    clearSettings();
    QFile::remove(program.file(QStringLiteral("filetypes.dat")));
    auto share = std::make_unique<TempFolder>();
    populate(*share, {QStringLiteral("a.zip"), QStringLiteral("b.mp3")});
    share->write(QStringLiteral("index.htm"), kIndex);
    return share;
}

} // namespace fixture

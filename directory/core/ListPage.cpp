#include "ListPage.h"

#include "EntryLines.h"

#include <QFile>
#include <QList>

QByteArray BuildListPage(const QByteArray& templateBytes, const QStringList& addresses) {
    QList<QByteArray> lines = templateBytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    qsizetype anchor = lines.size() - 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith('\r'))
            lines[i].chop(1);
        if (lines[i].startsWith("<div class=Section1>"))
            anchor = i;
    }
    QByteArray page;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        page += lines[i] + "\r\n";
        if (i == anchor) {
            for (const QString& address : addresses)
                page += ListEntryLine(address) + "\r\n";
        }
    }
    return page + "\r\n";
}

QByteArray ListPageTemplate() {
    QFile file(QStringLiteral(":/directory/list_blank.htm"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

#include "ListPage.h"

#include "EntryLines.h"

#include <QFile>
#include <QList>

QByteArray BuildListPage(const QByteArray& templateBytes, const QStringList& addresses) {
    QList<QByteArray> lines = templateBytes.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    QByteArray entries;
    for (const QString& address : addresses)
        entries += ListEntryLine(address) + "\r\n";
    auto anchor = EntryAnchor(lines, [](const QByteArray& line) { return line; });
    // The template is the program's own and holds an anchor; without one the entries would
    // still be listed, after its last line.
    if (anchor == lines.end() && !lines.isEmpty())
        anchor = std::prev(lines.end());
    QByteArray page = anchor == lines.end() ? entries : QByteArray();
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        page += *it + "\r\n";
        if (it == anchor)
            page += entries;
    }
    return page + "\r\n";
}

QByteArray ListPageTemplate() {
    QFile file(QStringLiteral(":/directory/list_blank.htm"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

#include "LogSearch.h"

#include "UserInteraction.h"

#include <QString>

namespace {
void searchAndSelect(LogPane& pane, UserInteraction& ui, const QString& what) {
    // Nothing to look for: no box either, the selection stays.
    if (what.isEmpty())
        return;
    const PaneSelection current = pane.selection();
    const qsizetype found = FindInLogText(pane.text(), what, current.start);
    if (found < 0) {
        ui.message(QStringLiteral("String not found."));
        return;
    }
    pane.selectMatch({found, what.size()});
}
} // namespace

qsizetype FindInLogText(QByteArrayView text, const QString& what, qsizetype selectionStart) {
    if (what.isEmpty())
        return -1;
    for (QChar c : what)
        if (c.unicode() > 0xff)
            return -1;
    const QByteArray needle = what.toLatin1();
    const qsizetype from = selectionStart + 1;
    if (from < 0 || from + needle.size() > text.size())
        return -1;
    return QLatin1String(text.data(), text.size())
        .indexOf(QLatin1String(needle), from, Qt::CaseInsensitive);
}

void FindInLog(LogPane& pane, UserInteraction& ui) {
    searchAndSelect(pane, ui, ui.inputBox(QStringLiteral("Enter text to be found:")));
}

void FindNextInLog(LogPane& pane, UserInteraction& ui) {
    const PaneSelection current = pane.selection();
    const QByteArrayView selected = pane.text().sliced(current.start, current.length);
    searchAndSelect(pane, ui, QString::fromLatin1(selected));
}

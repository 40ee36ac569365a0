#include "DateTimeText.h"

#include <QLocale>

QString DateTimeText(const QDateTime& when) {
    const QLocale c = QLocale::c();
    const QString date = c.toString(when.date(), QStringLiteral("M/d/yyyy"));
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + c.toString(when.time(), QStringLiteral("h:mm:ss AP"));
}

QString DateTimeText() {
    // Local time costs a time-zone lookup on every call; the text only changes once a second.
    static qint64 second = -1;
    static QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        text = DateTimeText(QDateTime::fromSecsSinceEpoch(now));
        second = now;
    }
    return text;
}

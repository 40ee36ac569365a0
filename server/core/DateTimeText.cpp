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
    return DateTimeText(QDateTime::currentDateTime());
}

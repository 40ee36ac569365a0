#pragma once

#include <QString>

// The per-user settings store: group "Startup", every value text, a missing key reads as its
// default. Values are written the moment an option changes and never at shutdown.
class AppSettings {
public:
    // Default of every key of the server program; empty for a key that has none.
    static QString defaultValue(const QString& key);

    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    // Yes/no options are "True" and "False"; anything else reads as not "True".
    bool isTrue(const QString& key) const { return value(key) == QStringLiteral("True"); }
    void setFlag(const QString& key, bool on) {
        setValue(key, on ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // A numeric value; throws std::runtime_error when the text is not a number.
    int intValue(const QString& key) const;
    // Where the store lives (for tests and diagnostics).
    static QString storePath();
};

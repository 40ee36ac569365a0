#pragma once

#include <QObject>
#include <QString>

// Where the site is: the share folder it serves and the address visitors reach it at. Both are
// set at start-up and by the settings menu; whatever shows or builds on them follows the signals.
class ShareLocation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString shareFolder() const { return shareFolder_; }
    // Trailing slashes are dropped (the root stays "/").
    void setShareFolder(const QString& folder);
    // Path of a file of the share folder.
    QString shareFile(const QString& name) const;

    QString localIP() const { return localIP_; }
    void setLocalIP(const QString& address);

signals:
    void shareFolderChanged(const QString& folder);
    void localIPChanged(const QString& address);

private:
    QString shareFolder_;
    QString localIP_;
};

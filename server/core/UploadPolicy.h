#pragma once

#include <QObject>

class AppSettings;

// Whether uploads are taken and how large one may be: "Allow Uploading" (shown by the menu's
// check mark, kept in the setting "Uploading", written the moment it changes) and "MaxUploadMB".
class UploadPolicy : public QObject {
    Q_OBJECT
public:
    explicit UploadPolicy(AppSettings& settings, QObject* parent = nullptr);

    bool uploadingAllowed() const { return uploadingAllowed_; }
    void setUploadingAllowed(bool on);
    // Largest browser upload taken, from the setting "MaxUploadMB" (MiB; its default when the
    // text is not a whole number of at least 0).
    qint64 maxUploadBytes() const;

signals:
    void uploadingAllowedChanged(bool on);

private:
    AppSettings& settings_;
    bool uploadingAllowed_ = false;
};

#pragma once

#include "PageStore.h"
#include "ServedContent.h"

#include <QHash>

class ActivityFeed;
class ProgramFolders;
class ShareLocation;
class SiteContent;
class UploadPolicy;

// Serving's view of the live page store and catalogue. Looks them up on every call, since a
// reload replaces both.
class SiteServing : public ServedContent {
public:
    // The upload page follows `uploads` and the upload template of `folders`; a share folder
    // gone is said in `activity`.
    SiteServing(const ProgramFolders& folders, const ShareLocation& share,
                const UploadPolicy& uploads, ActivityFeed& activity, SiteContent& content)
        : folders_(folders), share_(share), uploads_(uploads), activity_(activity),
          content_(content) {}

    bool pageExists(const QString& name) const override;
    QByteArray pageText(const QString& name) override;
    std::optional<qint64> pageLength(const QString& name) override;
    QByteArray homePageVisit() override;
    QString offeredFilePath(const QString& name) const override;
    QString pagePath(const QString& name) const override;
    QStringList pageNames() const override;
    QStringList offeredFileNames() const override;
    void reloadShareFolder() override;
    bool shareNameTaken(const QString& name) override;
    void fileReceived(const QString& name) override;
    // Says once in the activity pane that the share folder has gone (again once it came back
    // and went again).
    std::optional<QByteArray> missingShareFolderPage() override;

private:
    const ProgramFolders& folders_;
    const ShareLocation& share_;
    const UploadPolicy& uploads_;
    ActivityFeed& activity_;
    SiteContent& content_;
    bool missingReported_ = false;
    // The length a page's text had, by path, for the version of its file and the uploading
    // setting it was measured with: the text differs from the file (line ends, upload links).
    struct PageLength {
        PageFileStamp stamp;
        bool uploading = false;
        qint64 length = 0;
    };
    QHash<QString, PageLength> pageLengths_;
};

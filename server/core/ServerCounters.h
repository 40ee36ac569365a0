#pragma once

#include <QObject>

// The counters shown beside "Hits:", "Downloads:" and "Uploads:".
class ServerCounters : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    qint64 hitCount() const { return hitCount_; }
    qint64 downloadCount() const { return downloadCount_; }
    qint64 uploadCount() const { return uploadCount_; }
    void setHitCount(qint64 count);
    void setDownloadCount(qint64 count);
    void setUploadCount(qint64 count);

signals:
    void countersChanged();

private:
    qint64 hitCount_ = 0;
    qint64 downloadCount_ = 0;
    qint64 uploadCount_ = 0;
};

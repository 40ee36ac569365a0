#include "ServerCounters.h"

void ServerCounters::setHitCount(qint64 count) {
    hitCount_ = count;
    emit countersChanged();
}

void ServerCounters::setDownloadCount(qint64 count) {
    downloadCount_ = count;
    emit countersChanged();
}

void ServerCounters::setUploadCount(qint64 count) {
    uploadCount_ = count;
    emit countersChanged();
}

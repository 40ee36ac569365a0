#include "HitCountStore.h"

#include "AppSettings.h"

HitCountStore::HitCountStore(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {
    timer_.setSingleShot(true);
    timer_.setInterval(DelayMs);
    connect(&timer_, &QTimer::timeout, this, &HitCountStore::flush);
}

HitCountStore::~HitCountStore() {
    flush();
}

void HitCountStore::save(qint64 count) {
    pending_ = count;
    // Started by the first count of a burst only, so a steady stream is still written every
    // second.
    if (!timer_.isActive())
        timer_.start();
}

void HitCountStore::flush() {
    timer_.stop();
    if (!pending_)
        return;
    const qint64 count = *pending_;
    pending_.reset();
    settings_.setValue(QStringLiteral("HCCount"), QString::number(count));
    emit written(count);
}

#include "ServerEngine.h"

#include "ConnectionPool.h"
#include "ProgramVersion.h"
#include "ServedContent.h"

#include <stdexcept>

ServerEngine::ServerEngine(ProgramFolders folders, UserInteraction& interaction, QObject* parent)
    : QObject(parent), folders_(std::move(folders)), interaction_(interaction), logs_(folders_) {
    // Said once: a desktop without the daemon is common, and the server works without it.
    connect(&lan_, &LanDiscovery::unavailable, this, [this](const QString& why) {
        appendActivity(QStringLiteral("\r\nLocal network discovery is not available: ") + why);
    });
}

ServerEngine::~ServerEngine() {
    shutdown();
}

QString ServerEngine::shareFile(const QString& name) const {
    return shareFolder_ + QLatin1Char('/') + name;
}

void ServerEngine::setShareFolder(const QString& folder) {
    QString cleaned = folder;
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    shareFolder_ = cleaned;
    emit shareFolderChanged(shareFolder_);
}

void ServerEngine::setLocalIP(const QString& address) {
    localIP_ = address;
    emit localIPChanged(localIP_);
}

void ServerEngine::appendActivity(const QString& text, const QColor& colour) {
    if (activity_)
        activity_->appendActivity(text, colour);
}

void ServerEngine::setHitCount(qint64 count) {
    hitCount_ = count;
    emit countersChanged();
}

void ServerEngine::setDownloadCount(qint64 count) {
    downloadCount_ = count;
    emit countersChanged();
}

void ServerEngine::setUploadCount(qint64 count) {
    uploadCount_ = count;
    emit countersChanged();
}

void ServerEngine::setUploadingAllowed(bool on) {
    if (on == uploadingAllowed_)
        return;
    uploadingAllowed_ = on;
    settings_.setFlag(QStringLiteral("Uploading"), on);
    emit uploadingAllowedChanged(on);
}

qint64 ServerEngine::maxUploadBytes() const {
    const QString key = QStringLiteral("MaxUploadMB");
    bool ok = false;
    qint64 mb = settings_.value(key).trimmed().toLongLong(&ok);
    if (!ok || mb < 0 || mb > (qint64(1) << 40))
        mb = AppSettings::defaultValue(key).toLongLong();
    return mb * 1024 * 1024;
}

void ServerEngine::startListening(quint16 port) {
    listener_.setLocalPort(port);
    if (listener_.listen()) {
        lan_.announce(listener_.localPort(), ProgramVersion::numbers());
        lan_.browse();
        return;
    }
    QString why = listener_.errorString();
    if (port < 1024)
        why += QStringLiteral(" (on Linux a port below 1024 needs administrator privileges;"
                              " choose another Port in the settings)");
    const QString failure = QStringLiteral("Could not listen on port ") + QString::number(port) +
                            QStringLiteral(": ") + why;
    appendActivity(QStringLiteral("\r\n") + failure);
    throw std::runtime_error(failure.toStdString());
}

void ServerEngine::attachContent(SiteContent& content, ServedContent& served) {
    content_ = &content;
    served_ = &served;
}

void ServerEngine::detachContent() {
    pool_.reset();
    content_ = nullptr;
    served_ = nullptr;
}

void ServerEngine::createConnectionPool(int count) {
    if (!served_)
        throw std::logic_error("connections need the share folder's content attached");
    if (!pool_)
        pool_ = std::make_unique<ConnectionPool>(*this, *served_);
    pool_->createSlots(count);
}

void ServerEngine::shutdown() {
    lan_.withdraw();
    pool_.reset();
    listener_.close();
    logs_.close();
}

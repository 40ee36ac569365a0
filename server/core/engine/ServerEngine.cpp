#include "ServerEngine.h"

#include "ConnectionPool.h"
#include "ProgramVersion.h"

#include <stdexcept>

ServerEngine::ServerEngine(ProgramFolders folders, UserInteraction& interaction, QObject* parent)
    : QObject(parent), folders_(std::move(folders)), interaction_(interaction), logs_(folders_) {
    // Said once: a desktop without the daemon is common, and the server works without it.
    connect(&lan_, &LanDiscovery::unavailable, this, [this](const QString& why) {
        activity_.appendActivity(QStringLiteral("\r\nLocal network discovery is not available: ") +
                                 why);
    });
}

ServerEngine::~ServerEngine() {
    shutdown();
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
    activity_.appendActivity(QStringLiteral("\r\n") + failure);
    throw std::runtime_error(failure.toStdString());
}

void ServerEngine::createConnectionPool(int count, ServedContent& content) {
    if (!pool_)
        pool_ = std::make_unique<ConnectionPool>(listener_, folders_, logs_, uploadParts(),
                                                 interaction_, content);
    pool_->createSlots(count);
}

void ServerEngine::closeConnections() {
    pool_.reset();
}

void ServerEngine::shutdown() {
    lan_.withdraw();
    pool_.reset();
    listener_.close();
    logs_.close();
}

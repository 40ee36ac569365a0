#include "DirectoryProgram.h"

#include "DirectoryHttpServer.h"
#include "DirectoryRoutes.h"
#include "DirectoryService.h"
#include "ReleaseRoutes.h"
#include "SqliteServerStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>

DirectoryProgram::DirectoryProgram(const DirectoryOptions& options, const DirectoryLimits& limits)
    : options_(options), limits_(limits) {}

DirectoryProgram::~DirectoryProgram() = default;

bool DirectoryProgram::start(QString* error) {
    if (!QDir().mkpath(options_.dataFolder)) {
        *error = options_.dataFolder + QStringLiteral(": the folder cannot be made");
        return false;
    }
    // A name of its own in the store's claims, so nodes sharing one store tell theirs apart.
    const QString node = QSysInfo::machineHostName().left(40) + QLatin1Char('-') +
                         QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                         QString::number(QRandomGenerator::system()->generate(), 16);
    store_ = MakeServerStore(options_.store, options_.dataFolder, node);
    if (!store_->open()) {
        *error = QStringLiteral("cannot open the store ") + store_->description() +
                 QStringLiteral(": ") + store_->lastError();
        return false;
    }
    if (auto* sqlite = dynamic_cast<SqliteServerStore*>(store_.get());
        sqlite && (sqlite->imported() > 0 || sqlite->skipped() > 0))
        log_.note(QStringLiteral("read ") + QString::number(sqlite->imported()) +
                  QStringLiteral(" servers from servers.dat into the store, skipped ") +
                  QString::number(sqlite->skipped()) +
                  QStringLiteral(" lines that are no server address or repeat one"));
    service_ = std::make_unique<DirectoryService>(*store_, options_.dataFolder,
                                                  options_.checkSeconds, log_);
    if (!service_->start(error))
        return false;
    routes_ = std::make_unique<DirectoryRoutes>(*service_);
    AddReleaseRoutes(*routes_, options_.releaseFolder);
    http_ = std::make_unique<DirectoryHttpServer>(*routes_, log_, limits_);
    if (!http_->listen(options_.listenAddress, options_.listenPort)) {
        *error = QStringLiteral("cannot listen on ") +
                 ListenAddressText(options_.listenAddress, options_.listenPort) +
                 QStringLiteral(": ") + http_->errorString();
        return false;
    }
    log_.note(QStringLiteral("listening on ") +
              ListenAddressText(options_.listenAddress, http_->port()) +
              QStringLiteral(", data in ") + options_.dataFolder + QStringLiteral(", servers in ") +
              store_->description() + QStringLiteral(", tested every ") +
              QString::number(options_.checkSeconds) + QStringLiteral(" s") +
              (options_.releaseFolder.isEmpty()
                   ? QString()
                   : QStringLiteral(", release from ") + options_.releaseFolder));
    return true;
}

quint16 DirectoryProgram::port() const {
    return http_ ? http_->port() : 0;
}

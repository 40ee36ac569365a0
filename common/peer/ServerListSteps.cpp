#include "ServerListSteps.h"

#include "TextHelpers.h"

ServerListSteps::ServerListSteps(ServerListClient& client, Announce announce)
    : client_(client), announce_(std::move(announce)) {}

ServerListSteps::Outcome ServerListSteps::fetchList(const QString& directoryAddress,
                                                    const QString& file) {
    if (!announce_(News::ListFetching, QString()))
        return Outcome::Stopped;
    const bool fetched = client_.awaitStep(
        &ServerListClient::listFetched, [&] { client_.fetchList(directoryAddress, file); },
        QEventLoop::ExcludeUserInputEvents);
    announce_(fetched ? News::ListFetched : News::ListFailed, QString());
    return fetched ? Outcome::Done : Outcome::Failed;
}

ServerListSteps::Outcome ServerListSteps::fetchFiles(const QString& address) {
    if (!announce_(News::ServerTesting, address))
        return Outcome::Stopped;
    // User input stays live meanwhile: the user may choose another server.
    if (!client_.awaitStep(
            &ServerListClient::serverTested, [&] { client_.testServer(address); },
            QEventLoop::AllEvents)) {
        announce_(News::ServerUnreachable, address);
        client_.endTest();
        return Outcome::Unreachable;
    }
    if (closeTestConnection_)
        client_.endTest();
    if (!announce_(News::FilesFetching, address))
        return Outcome::Stopped;
    const bool fetched = client_.awaitStep(
        &ServerListClient::filesFetched, [&] { client_.fetchFiles(address); },
        QEventLoop::ExcludeUserInputEvents);
    announce_(fetched ? News::FilesFetched : News::FilesFailed, address);
    return fetched ? Outcome::Done : Outcome::Failed;
}

QString ServerListSteps::commonText(News news, const QString& address) {
    switch (news) {
    case News::ListFetching:
        return Latin1Text("Getting server list from main server...");
    case News::ListFetched:
        return Latin1Text("Server list successfully downloaded...");
    case News::ServerUnreachable:
        return Latin1Text("Could not connect to ") + address + Latin1Text(" bypassing...");
    case News::FilesFetching:
        return Latin1Text("Downloading file list from ") + address + Latin1Text("...");
    case News::FilesFetched:
        return address + Latin1Text("...successful.");
    case News::FilesFailed:
        return address + Latin1Text("...unsuccessful.");
    case News::ListFailed:
    case News::ServerTesting:
        break;
    }
    return QString();
}

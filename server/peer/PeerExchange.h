#pragma once

#include "DirectoryClient.h"
#include "EventSocket.h"
#include "UploadSender.h"

#include <QObject>

// The server's side of the exchange with other servers: the one outgoing socket (sckConnect)
// that the server test and the uploads share, the directory client and the upload sender. The
// main window holds one; the Upload/Download window works through it.
//
//   PeerExchange peers({folders, ui, settings, share, listener, lan, reload});
//   peers.directory().LoadServerList(controls);
//   peers.directory().LoadRemoteFileList(controls);
//   peers.uploads().UploadBatch(controls);
class PeerExchange : public QObject {
    Q_OBJECT
public:
    explicit PeerExchange(DirectoryClientParts parts, QObject* parent = nullptr);

    EventSocket& sckConnect() { return sckConnect_; }
    DirectoryClient& directory() { return directory_; }
    UploadSender& uploads() { return uploads_; }

private:
    EventSocket sckConnect_;
    DirectoryClient directory_;
    UploadSender uploads_;
};

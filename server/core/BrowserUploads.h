#pragma once

#include "BrowserUploadHead.h"

#include <QByteArray>
#include <QHash>

#include <memory>

class ServerEngine;
class UploadHost;

// Uploads from browsers: "PUT /upload/NAME" with the file as its body (what the upload page's
// script sends, one request per file) and "POST /upload.htm" with a multipart/form-data body (a
// form without script). Behind "Allow Uploading", bounded by MaxUploadMB, under the name rule
// and never over an existing file: each file is streamed into a hidden file of the share folder
// and takes its name when complete, as a peer upload does. Several connections may upload at
// once; each gets one answer and is then closed.
//
//   BrowserUploads::Step step = uploads.feed(slot, chunk);   // every chunk of the slot
//   uploads.feed(slot, {});                                   // when the host resumes the slot
//   uploads.connectionEnded(slot);                            // the slot closed: temp removed
class BrowserUploads {
public:
    struct Step {
        enum Kind {
            NotMine,   // `bytes` is a request to serve as usual (what was held, then the chunk)
            Waiting,   // the upload's head has not fully arrived
            Receiving, // the body is arriving
            Answered,  // `bytes` is the answer; the connection closes once it has gone
        } kind;
        QByteArray bytes;
    };

    BrowserUploads(ServerEngine& engine, UploadHost& host);
    ~BrowserUploads();

    Step feed(int slot, const QByteArray& chunk);
    // The slot's connection carries an upload request (its head or body).
    bool owns(int slot) const { return uploads_.contains(slot); }
    bool receiving(int slot) const;
    // Part of a form's body has arrived and waits for its turn (UploadHost::resumeLater).
    bool waiting(int slot) const;
    void connectionEnded(int slot);

    // A form's body is taken in slices of this many bytes, until a turn has taken this long...
    static constexpr qsizetype FormSliceBytes = 4 * 1024;
    static constexpr qint64 FormTurnMs = 4;
    // ...unless more than this waits.
    static constexpr qsizetype FormWaitingBytes = 8 * 1024 * 1024;

    struct Upload; // one connection's upload

private:
    Step start(int slot, Upload& upload);
    Step body(int slot, Upload& upload, const QByteArray& bytes);
    Step formBody(int slot, Upload& upload, const QByteArray& bytes);
    Step finish(int slot, Upload& upload);
    Step answer(int slot, QByteArray bytes);

    ServerEngine& engine_;
    UploadHost& host_;
    QHash<int, std::shared_ptr<Upload>> uploads_;
};

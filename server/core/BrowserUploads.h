#pragma once

#include "BodyRoute.h"
#include "BrowserUploadHead.h"
#include "ReceivedFiles.h"

#include <QByteArray>
#include <QHash>

#include <memory>

class UploadHost;

// Uploads from browsers: "PUT /upload/NAME" with the file as its body (what the upload page's
// script sends, one request per file) and "POST /upload.htm" with a multipart/form-data body (a
// form without script). Behind "Allow Uploading", bounded by MaxUploadMB, under the name rule
// and never over an existing file: each file is streamed into a hidden file of the share folder
// and takes its name when complete, as a peer upload does. Several connections may upload at
// once; each gets one answer and is then closed.
//
// The kind of upload is the request's method: PUT one file, POST a form.
//
//   BrowserUploads::Step step = uploads.start(slot, head, rest);  // the head was read
//   step = uploads.feed(slot, chunk);                            // each piece of the body
//   step = uploads.feed(slot, {});          // a form's rest, when the host resumes the slot
//   uploads.connectionEnded(slot);                               // the slot closed: temp removed
class BrowserUploads : public BodyRoute {
public:
    // A PUT names its file after `putPrefix` (the share mounted as a folder PUTs at the root).
    BrowserUploads(const UploadParts& parts, UploadHost& host,
                   QByteArray putPrefix = UploadPutPrefix);
    ~BrowserUploads() override;

    Step start(int slot, const RequestHead& head, const QByteArray& rest) override;
    // A PUT that may take the place of the empty file of its name (the caller has decided it
    // may); the file it replaces must still be empty when the new one is complete. Answered 200.
    Step startReplacing(int slot, const RequestHead& head, const QByteArray& rest);
    Step feed(int slot, const QByteArray& chunk) override;
    void connectionEnded(int slot) override;

    // A form's body is taken in slices of this many bytes, until a turn has taken this long...
    static constexpr qsizetype FormSliceBytes = 4 * 1024;
    static constexpr qint64 FormTurnMs = 4;
    // ...unless more than this waits.
    static constexpr qsizetype FormWaitingBytes = 8 * 1024 * 1024;

    struct Upload; // one connection's upload

private:
    Step begin(int slot, const RequestHead& head, const QByteArray& rest, bool replacing);
    Step body(int slot, Upload& upload, const QByteArray& bytes);
    Step formBody(int slot, Upload& upload, const QByteArray& bytes);
    Step finish(int slot, Upload& upload);
    Step answer(int slot, QByteArray bytes);

    UploadParts parts_;
    UploadHost& host_;
    QByteArray putPrefix_;
    QHash<int, std::shared_ptr<Upload>> uploads_;
};

#pragma once

#include "http/RequestHead.h"

#include <QByteArray>
#include <QString>

// What a browser upload's request head says: "PUT /upload/NAME" (one file, the body is its
// bytes) or "POST /upload.htm" with a multipart/form-data body (a form without script). Pure:
// the parsed head in, the upload's terms out.
struct UploadHead {
    enum class Status {
        Bad,      // an upload request that cannot be taken as it is
        NoLength, // no Content-Length (or a chunked body): the size must be known first
        Ok,
    };
    enum class Kind { Put, Post };

    Status status = Status::Bad;
    Kind kind = Kind::Put;
    QString name;        // Put: the file's name, percent-decoded (UTF-8), not yet checked
    qint64 length = -1;  // the body's length in bytes
    QByteArray boundary; // Post: the multipart boundary
    bool expectsContinue = false;
};

// The path under which the upload page PUTs a file, and the page the form POSTs to.
inline constexpr char UploadPutPrefix[] = "/upload/";
inline constexpr char UploadFormPath[] = "/upload.htm";

// The body's length as the head states it: NoLength without Content-Length (or with a chunked
// body), Bad unless it is one length in digits; Ok with the length.
struct BodyLength {
    UploadHead::Status status = UploadHead::Status::Bad;
    qint64 length = -1;
};
BodyLength ReadBodyLength(const RequestHead& head);

// Reads the head of an upload request of the given kind; a PUT names its file after `putPrefix`.
UploadHead ReadUploadHead(const RequestHead& head, UploadHead::Kind kind,
                          QByteArrayView putPrefix = UploadPutPrefix);

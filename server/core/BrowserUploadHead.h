#pragma once

#include <QByteArray>
#include <QString>

// The head of a browser upload: "PUT /upload/NAME" (one file, the body is its bytes) or
// "POST /upload.htm" with a multipart/form-data body (a form without script). Pure: bytes in,
// result out.
//
//   switch (ReadUploadHead(received).status) { ... }

struct UploadHead {
    enum class Status {
        NotUpload,    // some other request: served as usual
        Incomplete,   // an upload's head whose end has not arrived yet
        Bad,          // an upload request that cannot be taken as it is
        HeadTooLarge, // no end of the head within UploadHeadLimit bytes
        NoLength,     // no Content-Length (or a chunked body): the size must be known first
        Ok,
    };
    enum class Kind { Put, Post };

    Status status = Status::NotUpload;
    Kind kind = Kind::Put;
    QString name;        // Put: the file's name, percent-decoded (UTF-8), not yet checked
    qint64 length = -1;  // the body's length in bytes
    QByteArray boundary; // Post: the multipart boundary
    bool expectsContinue = false;
    qsizetype headSize = 0; // bytes up to and including the blank line after the headers
};

// A head longer than this without its blank line is a bad request.
inline constexpr qsizetype UploadHeadLimit = 16384;

// Reads what a connection has sent so far.
UploadHead ReadUploadHead(const QByteArray& received);

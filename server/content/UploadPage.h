#pragma once

// The browser upload page and the links to it. upload.htm is not a file of the share folder: it
// is made for each request from the template upload_blank.htm of the program folder, so it
// always tells the state of "Allow Uploading" and the size bound as they are now. Pages link to
// it with a line the switch shows or hides, so a visitor sees the link only while uploads are
// taken.
//
//   Template upload_blank.htm:
//     <!--when uploading-->     lines kept while uploading is allowed
//     <!--when not uploading--> lines kept while it is not
//     <!--end-->                both kinds end; lines outside them are always kept
//     %MAXUPLOADMB%             the size bound in MB
//   Any page (index.htm, files_blank.htm...):
//     <!--upload-link <a href=/upload.htm>Upload</a> -->
//       becomes its inner markup while uploading is allowed and stays a comment otherwise.

#include <QByteArray>
#include <QString>

inline constexpr char UploadPageName[] = "upload.htm";
inline constexpr char UploadTemplateName[] = "upload_blank.htm";

// True for the upload page's name (any case).
bool IsUploadPageName(const QString& name);

// upload.htm from the template's text.
QByteArray UploadPageText(const QByteArray& templateText, bool uploadingAllowed,
                          qint64 maxUploadMB);

// The page with its upload link comments opened while uploading is allowed.
QByteArray WithUploadLinks(const QByteArray& page, bool uploadingAllowed);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The Content-Type of a page or file of the share folder, from its name's extension as the
// system's MIME database knows it ("text/html", "audio/mpeg"...); an unknown type is
// "application/octet-stream".
QByteArray ContentTypeOf(const QString& name);

// True for the types a browser shows itself (pictures, audio, video, PDF, text): such a file
// opens in the browser, any other is saved under its name.
bool IsShownInBrowser(QByteArrayView contentType);

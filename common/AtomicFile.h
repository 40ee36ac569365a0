#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole file or leaves the old one as it was: the bytes go to a temporary file that
// replaces the old one only once complete. False with the reason when it fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

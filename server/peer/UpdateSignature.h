#pragma once

#include <QString>

// An update installer is run only when it carries the project's signature: a detached Ed25519
// signature (64 bytes) over the whole file, checked against the public key kept in the program
// folder (PEM, as `openssl pkey -pubout` writes it).
namespace UpdateSignature {
// A larger installer is refused without being read.
inline constexpr qint64 MaxInstallerBytes = qint64(512) * 1024 * 1024;
inline constexpr qint64 SignatureBytes = 64;

// True only when every file is there and readable, the key is an Ed25519 public key, the
// installer is not empty nor larger than maxBytes and the signature verifies.
bool verify(const QString& installerPath, const QString& signaturePath,
            const QString& publicKeyPath, qint64 maxBytes = MaxInstallerBytes);
} // namespace UpdateSignature

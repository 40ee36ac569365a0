#include "UpdateSignature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// A key file is a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaxKeyFileBytes = 16 * 1024;

QByteArray readSmallFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return {};
    return file.read(maxBytes + 1);
}

Key loadPublicKey(const QString& path) {
    const QByteArray pem = readSmallFile(path, kMaxKeyFileBytes);
    if (pem.isEmpty())
        return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // Any other kind of key would bring its own rules (and digests) to the check.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}
} // namespace

namespace UpdateSignature {
bool verify(const QString& installerPath, const QString& signaturePath,
            const QString& publicKeyPath, qint64 maxBytes) {
    const Key key = loadPublicKey(publicKeyPath);
    if (!key)
        return false;
    const QByteArray signature = readSmallFile(signaturePath, SignatureBytes);
    if (signature.size() != SignatureBytes)
        return false;

    // An empty file is no installer.
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly) || installer.size() == 0 ||
        installer.size() > maxBytes)
        return false;
    // Ed25519 signs the message as a whole: the file is mapped rather than copied into memory.
    const qint64 size = installer.size();
    const unsigned char* message = installer.map(0, size);
    if (!message)
        return false;

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(),
                            reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), message, size_t(size)) == 1;
}
} // namespace UpdateSignature

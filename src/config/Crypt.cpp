/*
 * Turns a text into one printable line and back, using AES-256-GCM through OpenSSL with a random
 * nonce per call and the compiled-in key. encipher authenticates the version prefix as associated
 * data and encrypts the UTF-8 bytes. It then writes the prefix followed by unpadded base64url of
 * nonce, ciphertext and tag. decipher checks that layout, then decrypts and verifies the tag; any
 * malformed or altered line ends in damaged(), which throws ConfigError.
 */
#include "config/Crypt.h"

#include "config/ConfigError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace cipher {

namespace {

// The 12-byte nonce length is set explicitly on each context below; the tag is the full 16 bytes.
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
const QByteArray Prefix = QByteArrayLiteral("NX1.");

// The program's key. Changing it makes every DBServer.txt written before unreadable.
constexpr unsigned char Key[32] = {
    0x4e, 0x1d, 0x9a, 0x27, 0xc3, 0x58, 0xe0, 0x7b, 0x12, 0xaf, 0x66, 0x3d, 0x95, 0x0c, 0xb8, 0x41,
    0xd7, 0x2e, 0x83, 0x5f, 0x1a, 0xc9, 0x74, 0x06, 0xeb, 0x38, 0x9d, 0x62, 0x0f, 0xa4, 0x51, 0xbc,
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The context is freed when the pointer leaves scope, including when an OpenSSL step fails and a
// ConfigError is thrown.
CipherCtx newContext()
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw ConfigError(QStringLiteral("Crypt: out of memory"));
    return ctx;
}

// Base64url without padding keeps the line free of '+', '/' and '=', so it needs no quoting.
const QByteArray::Base64Options Encoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

[[noreturn]] void damaged()
{
    throw ConfigError(QStringLiteral("The enciphered text is damaged or was not made by this program."));
}

} // namespace

QString encipher(const QString &plain)
{
    const QByteArray in = plain.toUtf8();
    QByteArray nonce(NonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), NonceSize) != 1)
        throw ConfigError(QStringLiteral("Crypt: no random numbers available"));

    CipherCtx ctx = newContext();
    // GCM output is as long as its input; the extra 16 bytes are room for the final call and are
    // trimmed by truncate.
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    QByteArray tag(TagSize, Qt::Uninitialized);
    int len = 0, finalLen = 0;
    const auto *nonceBytes = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Key, nonceBytes) != 1
        // The version prefix is authenticated too, so a line cannot be relabelled.
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(Prefix.constData()),
                             int(Prefix.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len, &finalLen) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) != 1)
        throw ConfigError(QStringLiteral("Crypt: the text could not be enciphered"));
    out.truncate(len + finalLen);
    // Example: a 10-byte text gives 12 + 10 + 16 = 38 bytes and 51 base64 characters without
    // padding, so the line is 55 characters with the prefix.
    return QString::fromLatin1(Prefix + (nonce + out + tag).toBase64(Encoding));
}

QString decipher(const QString &line)
{
    const QByteArray text = line.toLatin1();
    // A line that does not start with the prefix is refused before any decoding.
    if (!text.startsWith(Prefix) || line.size() != text.size())
        damaged();
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(Prefix.size()),
                                                        Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding must give the same text: base64 leaves spare bits in its last character,
    // and a line that differs from what was written counts as altered.
    const QByteArray &raw = decoded.decoded;
    // 28 bytes is the shortest valid payload, since an empty text enciphers to the nonce and tag
    // alone.
    if (!decoded || raw.size() < NonceSize + TagSize || raw.toBase64(Encoding) != text.mid(Prefix.size()))
        damaged();
    const QByteArray nonce = raw.left(NonceSize);
    const QByteArray body = raw.mid(NonceSize, raw.size() - NonceSize - TagSize);
    // Not const because the tag is handed to EVP_CIPHER_CTX_ctrl through a non-const pointer.
    QByteArray tag = raw.right(TagSize);

    CipherCtx ctx = newContext();
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    int len = 0, finalLen = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Key,
                              reinterpret_cast<const unsigned char *>(nonce.constData())) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(Prefix.constData()),
                             int(Prefix.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(body.constData()), int(body.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len, &finalLen) != 1)
        damaged();
    out.truncate(len + finalLen);
    return QString::fromUtf8(out);
}

} // namespace cipher

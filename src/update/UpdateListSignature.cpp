/*
 * Signs and verifies update lists with Ed25519 through OpenSSL. A signature file holds a statement
 * (format line, key fingerprint, signing time, expiry date and the list's SHA-256 in hex) followed
 * by the base64 signature of exactly those statement bytes. sign and verify both rebuild the
 * signed bytes through Statement::signedText, and parse accepts only field values in the forms
 * signedText writes, so values read back reproduce the signed text. Public keys travel as one-line
 * "ed25519 base64 [name]" text and are identified by the first eight bytes of the SHA-256 of the
 * raw key. OpenSSL objects live in unique_ptrs with their free functions, so each early return
 * releases them.
 */
#include "update/UpdateListSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

namespace update::signing {

namespace {

// Ed25519 raw public keys are 32 bytes and its signatures 64 bytes.
constexpr int RawKeySize = 32;
constexpr int SignatureSize = 64;
const QByteArray FormatName = QByteArrayLiteral("norvix-update-list-signature");
const QByteArray KeyKind = QByteArrayLiteral("ed25519");

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

const unsigned char *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

// A key file protected by a passphrase must fail, not stop the program at a terminal prompt.
int noPassphrase(char *, int, int, void *) { return 0; }

PKey readPrivate(const QByteArray &pem, QString *error)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    // A null bio falls through to the same "not a private key" error as an unreadable PEM.
    PKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr) : nullptr, &EVP_PKEY_free);
    if (!key) {
        *error = QStringLiteral("it is not a private key without a passphrase in PEM form");
        return key;
    }
    // A readable PEM key of another type is refused here; reset makes the caller see a null key
    // with error set.
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        *error = QStringLiteral("it is not an Ed25519 key");
        key.reset();
    }
    return key;
}

bool rawPublic(EVP_PKEY *key, PublicKey *out)
{
    QByteArray raw(RawKeySize, Qt::Uninitialized);
    size_t len = size_t(raw.size());
    // The buffer is exactly 32 bytes, and any other reported length counts as failure.
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &len) != 1 || len != RawKeySize)
        return false;
    out->raw = raw;
    return true;
}

// Digits where `form` has "9", the same character elsewhere. Regular expressions would do,
// but would cost a compilation at every start of the program.
bool hasForm(const QByteArray &text, const char *form)
{
    // Length must match the form exactly; e.g. "1234-56-78" passes form "9999-99-99", and
    // parseDate's fromString then refuses month 56.
    if (text.size() != qsizetype(qstrlen(form)))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (form[i] == '9' ? !(text.at(i) >= '0' && text.at(i) <= '9') : text.at(i) != form[i])
            return false;
    return true;
}

QDateTime parseUtc(const QByteArray &text)
{
    if (!hasForm(text, "9999-99-99T99:99:99Z"))
        return QDateTime();
    // The trailing "Z" is chopped and the spec set to UTC, so the digits are taken as UTC, not
    // local time; out-of-range fields give an invalid QDateTime.
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text.chopped(1)), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return t;
}

bool isLowerHex(const QByteArray &b, qsizetype size)
{
    // Uppercase hex is refused, matching toHex, which writes lowercase.
    if (b.size() != size)
        return false;
    for (const char c : b)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

QDate parseDate(const QByteArray &text)
{
    return hasForm(text, "9999-99-99") ? QDate::fromString(QString::fromLatin1(text), Qt::ISODate) : QDate();
}

// Fractional seconds are dropped, e.g. 12:00:00.700 becomes "…T12:00:00Z".
QString utcText(const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z'; }
QString dateText(const QDate &d) { return d.toString(Qt::ISODate); }

QString PublicKey::fingerprint() const
{
    // The first 8 bytes of the SHA-256 give 16 lowercase hex characters, the length parse requires
    // of the "key" line.
    return QString::fromLatin1(QCryptographicHash::hash(raw, QCryptographicHash::Sha256).left(8).toHex());
}

QString PublicKey::line() const
{
    QString text = QString::fromLatin1(KeyKind) + u' ' + QString::fromLatin1(raw.toBase64());
    if (!name.isEmpty())
        text += u' ' + name;
    return text;
}

bool PublicKey::fromLine(const QString &line, PublicKey *key, QString *why)
{
    // simplified collapses runs of whitespace, so tabs or double spaces between fields are
    // accepted; every part after the key is rejoined with single spaces as the name.
    const QStringList parts = line.simplified().split(u' ');
    if (parts.size() < 2 || parts.at(0) != QLatin1String(KeyKind)) {
        *why = QStringLiteral("it does not start with \"ed25519\" and the key");
        return false;
    }
    // AbortOnBase64DecodingErrors makes any non-base64 character fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != RawKeySize) {
        *why = QStringLiteral("the key is not 32 bytes in base64");
        return false;
    }
    key->raw = decoded.decoded;
    key->name = parts.mid(2).join(u' ');
    return true;
}

bool readPublicKeys(const QByteArray &text, QList<PublicKey> *keys, QString *why)
{
    keys->clear();
    int number = 0;
    // number counts every line, blank and comment ones included, so the reported number matches
    // the file; one bad line fails the whole text.
    for (const QByteArray &raw : text.split('\n')) {
        ++number;
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        PublicKey key;
        QString reason;
        if (!PublicKey::fromLine(line, &key, &reason)) {
            *why = QStringLiteral("line %1 is not a public key (%2)").arg(number).arg(reason);
            return false;
        }
        keys->append(key);
    }
    // A text of only comments and blank lines is a failure too.
    if (keys->isEmpty()) {
        *why = QStringLiteral("it holds no public key");
        return false;
    }
    return true;
}

bool makeKeyPair(QByteArray *privatePem, PublicKey *publicKey, QString *error)
{
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    // The private key is written as PEM with no cipher and no passphrase, the form readPrivate
    // reads back with noPassphrase.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || !rawPublic(key.get(), publicKey)) {
        *error = QStringLiteral("OpenSSL could not make an Ed25519 key");
        return false;
    }
    char *data = nullptr;
    // BIO_get_mem_data points into the bio's own buffer, so the bytes are copied into privatePem
    // before the bio is freed at return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    *privatePem = QByteArray(data, size);
    return true;
}

bool publicKeyOf(const QByteArray &privatePem, PublicKey *publicKey, QString *error)
{
    const PKey key = readPrivate(privatePem, error);
    if (!key)
        return false;
    if (!rawPublic(key.get(), publicKey)) {
        *error = QStringLiteral("its public key cannot be read");
        return false;
    }
    return true;
}

QByteArray Statement::signedText() const
{
    // These exact bytes are what is signed: five "name value" lines, each ending in "\n"; changing
    // any character here changes the bytes verify checks for every existing file.
    return FormatName + " 1\n"
        + "key " + keyFingerprint.toLatin1() + '\n'
        + "signed " + utcText(signedAt).toLatin1() + '\n'
        + "expires " + dateText(expires).toLatin1() + '\n'
        + "list-sha256 " + listSha256 + '\n';
}

QByteArray SignatureFile::text() const
{
    return statement.signedText() + "signature " + signature.toBase64() + '\n';
}

bool SignatureFile::parse(const QByteArray &text, SignatureFile *out, QString *why)
{
    QList<QByteArray> lines;
    // CR is stripped and blank lines dropped, so CRLF line ends and extra empty lines still parse;
    // the signed text is later rebuilt from the values, not taken from the file.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    auto valueOf = [&lines](int i, const char *name) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(name) + ' ';
        if (i >= lines.size() || !lines.at(i).startsWith(prefix))
            return std::nullopt;
        return lines.at(i).mid(prefix.size());
    };
    const auto version = valueOf(0, FormatName.constData());
    if (!version) {
        *why = QStringLiteral("it does not start with \"%1\"").arg(QString::fromLatin1(FormatName));
        return false;
    }
    // At most 20 characters of an unknown version are quoted, so a long garbage line does not fill
    // the message.
    if (*version != "1") {
        *why = QStringLiteral("it is of format %1, which a newer version writes; this version reads format 1")
                   .arg(QString::fromLatin1(version->left(20)));
        return false;
    }
    const auto key = valueOf(1, "key");
    const auto signedAt = valueOf(2, "signed");
    const auto expires = valueOf(3, "expires");
    const auto sha = valueOf(4, "list-sha256");
    const auto signature = valueOf(5, "signature");
    // key must be 16 hex characters (a fingerprint), list-sha256 64 (a SHA-256), and lines.size()
    // == 6 refuses anything after the signature line.
    if (!key || !isLowerHex(*key, 16) || !signedAt || !parseUtc(*signedAt).isValid() || !expires
        || !parseDate(*expires).isValid() || !sha || !isLowerHex(*sha, 64) || !signature || lines.size() != 6) {
        *why = QStringLiteral("its lines are not \"key\", \"signed\", \"expires\", \"list-sha256\" and \"signature\" "
                              "with their values, in that order");
        return false;
    }
    const auto decoded = QByteArray::fromBase64Encoding(*signature, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != SignatureSize) {
        *why = QStringLiteral("its signature is not 64 bytes in base64");
        return false;
    }
    out->statement.keyFingerprint = QString::fromLatin1(*key);
    out->statement.signedAt = parseUtc(*signedAt);
    out->statement.expires = parseDate(*expires);
    out->statement.listSha256 = *sha;
    out->signature = decoded.decoded;
    return true;
}

QByteArray fileSha256(const QString &path)
{
    QFile f(path);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // OpenSSL's SHA-256 uses the processor's SHA instructions: a 10 000-line list costs
    // a millisecond, not the tens that a portable implementation takes.
    if (!f.open(QIODevice::ReadOnly) || !ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return QByteArray();
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    // read returns 0 at end of file and -1 on error; hashing in 256 KiB pieces keeps a large list
    // from being held whole in memory.
    for (qint64 n; (n = f.read(chunk.data(), chunk.size())) != 0;)
        if (n < 0 || EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(n)) != 1)
            return QByteArray();
    // EVP_MAX_MD_SIZE leaves room for any digest; it is cut to the 32 bytes SHA-256 gives, and
    // toHex makes the 64 lowercase characters parse expects.
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(digest.data()), &size) != 1)
        return QByteArray();
    digest.truncate(size);
    return digest.toHex();
}

// statement is taken by value, so the caller's copy keeps its own fingerprint and time.
bool sign(const QByteArray &privatePem, Statement statement, SignatureFile *out, QString *error)
{
    const PKey key = readPrivate(privatePem, error);
    PublicKey pub;
    if (!key || !rawPublic(key.get(), &pub)) {
        // When the key failed to load, readPrivate has already set error; this text covers only a
        // rawPublic failure.
        if (error->isEmpty())
            *error = QStringLiteral("its public key cannot be read");
        return false;
    }
    statement.keyFingerprint = pub.fingerprint();
    // The file holds whole seconds; so must what is compared with it later.
    statement.signedAt = parseUtc(utcText(statement.signedAt).toLatin1());
    const QByteArray message = statement.signedText();
    QByteArray signature(SignatureSize, Qt::Uninitialized);
    size_t len = size_t(signature.size());
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 signs the message in one pass, so no digest is given to the init call and
    // EVP_DigestSign takes the whole message.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &len, bytes(message),
                          size_t(message.size())) != 1
        || len != SignatureSize) {
        *error = QStringLiteral("OpenSSL could not sign");
        return false;
    }
    out->statement = statement;
    out->signature = signature;
    return true;
}

bool verify(const SignatureFile &file, const PublicKey &key)
{
    // The sizes are checked first so the OpenSSL calls below always get their fixed lengths.
    if (key.raw.size() != RawKeySize || file.signature.size() != SignatureSize)
        return false;
    PKey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(key.raw), RawKeySize), &EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const QByteArray message = file.statement.signedText();
    // Only the signature is checked here; the statement's expiry, list hash and fingerprint are
    // not compared with anything.
    return pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1
        && EVP_DigestVerify(ctx.get(), bytes(file.signature), SignatureSize, bytes(message), size_t(message.size())) == 1;
}

} // namespace update::signing

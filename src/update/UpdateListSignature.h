#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Ed25519 signatures over the update server's list (launcher\updates.txt), kept beside it in
// updates.txt.sig. The list itself is not touched, so workstations that do not check
// signatures read it as before.
//
// The signature file is text, version 1:
//
//   norvix-update-list-signature 1
//   key 3f2a9c1b0e4d5a67
//   signed 2026-12-13T10:27:47Z
//   expires 2027-01-12
//   list-sha256 <64 lower-case hexadecimal digits: the SHA-256 of the list's exact bytes>
//   signature <base64 of the 64-byte Ed25519 signature of the five lines above>
//
// The signed text is those five lines, each ended by a line feed, rebuilt from the parsed
// values: a file whose line ends were changed in transit still verifies, a changed value does
// not. "key" is the signing key's fingerprint; "expires" is the last day (UTC) the signature
// is good for.
namespace update::signing {

// A public key: the 32 raw bytes and the name written after them on its line.
struct PublicKey {
    QByteArray raw;
    QString name;

    // The first 8 bytes of the SHA-256 of the raw key, in hexadecimal (16 digits).
    QString fingerprint() const;
    // "ed25519 <base64> <name>", the line of KEYFILE.pub and update-key.pub.
    QString line() const;
    // Reads such a line; false, with the reason in *why, for anything else.
    static bool fromLine(const QString &line, PublicKey *key, QString *why);
};

// The public keys of an update-key.pub: one a line; blank lines and lines starting with "#"
// are skipped. False, with the reason (and the line number) in *why, when a line is not a key
// or no line is.
bool readPublicKeys(const QByteArray &text, QList<PublicKey> *keys, QString *why);

// A new key pair: the private key as PEM (PKCS #8) and its public key.
bool makeKeyPair(QByteArray *privatePem, PublicKey *publicKey, QString *error);
// The public key of a PEM private key; false, with the reason, when it is not an Ed25519 one.
bool publicKeyOf(const QByteArray &privatePem, PublicKey *publicKey, QString *error);

// What is signed.
struct Statement {
    QString keyFingerprint;
    QDateTime signedAt;        // UTC, whole seconds
    QDate expires;             // the last day the signature is good for (UTC)
    QByteArray listSha256;     // lower-case hexadecimal

    QByteArray signedText() const;
};

struct SignatureFile {
    Statement statement;
    QByteArray signature;      // 64 bytes

    QByteArray text() const;
    // Reads a signature file; false, with the reason in *why, when it is not one this version
    // reads (another format version, a missing or malformed line).
    static bool parse(const QByteArray &text, SignatureFile *out, QString *why);
};

// The SHA-256 of the file's bytes in lower-case hexadecimal, read in pieces; empty when it
// cannot be read.
QByteArray fileSha256(const QString &path);

// Signs the statement with the PEM private key; its fingerprint is filled in.
bool sign(const QByteArray &privatePem, Statement statement, SignatureFile *out, QString *error);
// Whether the signature is the key's over the statement.
bool verify(const SignatureFile &file, const PublicKey &key);

// The texts a signature file uses for its times.
QString utcText(const QDateTime &t);   // 2026-12-13T10:27:47Z
QString dateText(const QDate &d);      // 2027-01-12
QDate parseDate(const QByteArray &text);   // 2027-01-12; invalid for any other form

} // namespace update::signing

/*
 * Implements a command-line subcommand with two modes: making a new Ed25519 key pair, or signing
 * an update list file with an existing private key. runSignUpdates parses the arguments and
 * dispatches to newKey or signList, which return 0 on success and 1 when a file cannot be read or
 * written; a usage error gives 2. Key creation, hashing, signing and the text formats come from
 * the update::signing functions, while this file handles files, dates and messages. Every file it
 * writes goes through writeFile, so a failed write leaves any earlier file at that path in place.
 */
#include "update/SignUpdatesCommand.h"

#include "app/CommandLine.h"
#include "platform/Clock.h"
#include "update/UpdateListSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

using namespace update::signing;

// Signature lifetime when --expires is absent: a list signed on day D is good until the end of D +
// 30, UTC.
constexpr int DefaultDaysGood = 30;
// Upper bound on how much of the key file is read; a longer file reaches sign cut off at this
// size.
constexpr qint64 KeyFileLimit = 64 * 1024;

const QString Usage = QStringLiteral("usage: norvix-studio sign-updates --new-key KEYFILE\n"
                                     "       norvix-studio sign-updates --key KEYFILE [--expires YYYY-MM-DD] PATH/updates.txt\n");

// Writes `bytes` to `path` through a fresh temporary file; a new private key is readable by its
// owner alone before a byte of it is written.
bool writeFile(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    QSaveFile f(path);
    // With ownerOnly, permissions are set on the temporary file right after open and before any
    // write, so the key bytes never sit in a more open file; a short write or failed commit leaves
    // the temporary uncommitted and any existing file at path untouched.
    if (!f.open(QIODevice::WriteOnly)
        || (ownerOnly && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

int newKey(const QString &keyFile, QTextStream &out, QTextStream &err)
{
    const QString pubFile = keyFile + QStringLiteral(".pub");
    for (const QString &f : {keyFile, pubFile}) {
        // exists() follows links and is false for a dangling one, so isSymLink is checked as well.
        if (QFileInfo(f).exists() || QFileInfo(f).isSymLink()) {
            // A key that signed lists must not vanish under a typing slip.
            err << "sign-updates: " << QDir::toNativeSeparators(f) << " exists; choose another name\n";
            return 1;
        }
    }
    QByteArray pem;
    PublicKey key;
    QString error;
    // The key file's base name becomes the comment at the end of the public key line, e.g.
    // keys/release.pem gives "ed25519 <base64> release.pem".
    key.name = QFileInfo(keyFile).fileName();
    // The private key is written before the public one; if the .pub write then fails, the private
    // file stays and a retry under the same name is refused by the check above.
    if (!makeKeyPair(&pem, &key, &error) || !writeFile(keyFile, pem, true, &error)
        || !writeFile(pubFile, (key.line() + u'\n').toUtf8(), false, &error)) {
        err << "sign-updates: " << error << "\n";
        return 1;
    }
    out << "Made key " << key.fingerprint() << ": the private key is " << QDir::toNativeSeparators(keyFile)
        << " (keep it secret), the public key " << QDir::toNativeSeparators(pubFile)
        << " (add its line to update-key.pub in the workstations' program folder).\n";
    return 0;
}

int signList(const QString &keyFile, const QString &expiresText, const QString &listPath, QTextStream &out,
             QTextStream &err)
{
    // One clock reading serves as the signing time, the base of the default expiry and the
    // past-expiry check below, so the three cannot disagree.
    const QDateTime now = platform::clock().now().toUTC();
    QDate expires = now.date().addDays(DefaultDaysGood);
    if (!expiresText.isEmpty()) {
        // parseDate takes only four-, two- and two-digit fields joined by "-", so a single-digit
        // month or day is refused here.
        expires = parseDate(expiresText.toLatin1());
        if (!expires.isValid()) {
            err << "sign-updates: --expires needs a date written YYYY-MM-DD, not " << expiresText << "\n" << Usage;
            return 2;
        }
    }
    QFile key(keyFile);
    if (!key.open(QIODevice::ReadOnly)) {
        err << "sign-updates: " << QDir::toNativeSeparators(keyFile) << ": " << key.errorString() << "\n";
        return 1;
    }
    const QByteArray pem = key.read(KeyFileLimit);
    if (!QFileInfo(listPath).isFile()) {
        err << "sign-updates: " << QDir::toNativeSeparators(listPath) << " is not a file\n";
        return 1;
    }
    Statement statement;
    statement.signedAt = now;
    statement.expires = expires;
    // fileSha256 returns an empty array when the file cannot be opened or read, which is what the
    // check below relies on.
    statement.listSha256 = fileSha256(listPath);
    SignatureFile signature;
    QString error;
    if (statement.listSha256.isEmpty()) {
        err << "sign-updates: " << QDir::toNativeSeparators(listPath) << " cannot be read\n";
        return 1;
    }
    // sign fills in the key fingerprint and rounds signedAt to whole seconds in its own copy, so
    // the fingerprint printed below is read from signature.statement.
    if (!sign(pem, statement, &signature, &error)) {
        err << "sign-updates: " << QDir::toNativeSeparators(keyFile) << ": " << error << "\n";
        return 1;
    }
    // The signature sits beside the list under its name plus ".sig", e.g. dir/updates.txt gives
    // dir/updates.txt.sig.
    const QString sigPath = listPath + QStringLiteral(".sig");
    if (!writeFile(sigPath, signature.text(), false, &error)) {
        err << "sign-updates: " << error << "\n";
        return 1;
    }
    out << "Signed " << QDir::toNativeSeparators(listPath) << " with key " << signature.statement.keyFingerprint
        << ", good until the end of " << dateText(expires) << " (UTC): " << QDir::toNativeSeparators(sigPath) << "\n";
    // A past --expires date is still written, with only this note; expiry covers the whole day, so
    // a date equal to today does not count as past.
    if (expires < now.date())
        out << "Note: that day has passed; workstations refuse this list.\n";
    return 0;
}

} // namespace

int runSignUpdates(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList rest;
    QString newKeyFile, keyFile, expires;
    // Each known option takes the next argument as its value, even one starting with "-", and a
    // repeated option keeps its last value; any other "-" argument, or a known option with nothing
    // after it, is a usage error with exit code 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        QString *value = a == QLatin1String("--new-key") ? &newKeyFile
            : a == QLatin1String("--key")               ? &keyFile
            : a == QLatin1String("--expires")           ? &expires
                                                        : nullptr;
        if (value && i + 1 < args.size()) {
            *value = args.at(++i);
        } else if (!value && !a.startsWith(u'-')) {
            rest.append(a);
        } else {
            err << "sign-updates: " << (value ? a + QStringLiteral(" needs a value") : QStringLiteral("unknown option ") + a)
                << "\n" << Usage;
            return 2;
        }
    }
    // Exactly one mode must be chosen: --new-key alone, or --key with exactly one list path and an
    // optional --expires; any other combination, including no arguments, prints the usage.
    if (!newKeyFile.isEmpty() && keyFile.isEmpty() && expires.isEmpty() && rest.isEmpty())
        return newKey(newKeyFile, out, err);
    if (newKeyFile.isEmpty() && !keyFile.isEmpty() && rest.size() == 1)
        return signList(keyFile, expires, rest.first(), out, err);
    err << Usage;
    return 2;
}

void registerSignUpdatesCommand()
{
    commands::add(QStringLiteral("sign-updates"),
                  QStringLiteral("sign-updates --new-key KEYFILE   make an Ed25519 key pair (KEYFILE, KEYFILE.pub) for signing "
                                 "update lists\n"
                                 "  sign-updates --key KEYFILE [--expires YYYY-MM-DD] PATH/updates.txt   write "
                                 "PATH/updates.txt.sig (good for 30 days unless --expires says otherwise)"),
                  &runSignUpdates);
}

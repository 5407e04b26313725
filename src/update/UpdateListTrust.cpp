/*
 * Decides whether the update list fetched to this workstation may be used. checkUpdateList takes
 * any list when update-key.pub is absent; otherwise, after a fresh fetch, it drops the old
 * signature, fetches the new one and hands both to checkSignedList. That function runs its checks
 * in a fixed order: the key file reads, the signature file parses, a listed key with the
 * statement's fingerprint verifies it, the list's SHA-256 matches, the signature has not expired
 * and is not dated more than a day ahead. Last, under a lock file, the signing time is compared
 * with the record of the newest list accepted before, and the record is raised when it is newer.
 * Every failed check returns a Refused result carrying a reason and what to do.
 */
#include "update/UpdateListTrust.h"

#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"
#include "update/UpdateListSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace update {

namespace {

using namespace signing;

// Signature files, key files and the record are a few lines; anything far larger is not one.
constexpr qint64 SmallFileLimit = 64 * 1024;

// The record is this prefix and the signing time in utcText form, e.g. "signed
// 2026-12-13T10:27:47Z", ended by CR LF.
const QString RecordPrefix = QStringLiteral("signed ");
// How long checkSignedList waits for the record's lock file before refusing the list: 30 seconds.
constexpr int RecordLockWaitMs = 30000;
// How far ahead of this workstation's clock a signing time may be: clocks drift, but a list
// signed days ahead would be recorded as the newest and turn away every list signed in between.
constexpr qint64 SignedAheadToleranceSecs = 24 * 3600;

// The file's bytes, or false with the reason.
bool readSmall(const QString &path, QByteArray *bytes, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return false;
    }
    *bytes = f.read(SmallFileLimit + 1);
    // Reading one byte past the limit tells a file of exactly 64 KiB, which is taken, from a
    // larger one, which is refused, without reading the rest of a large file.
    if (bytes->size() > SmallFileLimit) {
        *why = QStringLiteral("it is larger than %1 bytes").arg(SmallFileLimit);
        return false;
    }
    return true;
}

// The message joins a fixed lead, the reason and the action: reason "x" and action "y" give
// "...nothing from it is installed: x. y".
ListTrust refused(const QString &reason, const QString &action)
{
    return {ListTrust::State::Refused,
            QStringLiteral("The update list was refused and nothing from it is installed: ") + reason + QStringLiteral(". ")
                + action};
}

const QString AskToSign = QStringLiteral("Ask the update server's keepers to sign the list again "
                                         "(norvix-studio sign-updates).");

// Times in messages, e.g. "2026-12-13 10:27:47 UTC": a space instead of "T" and a trailing " UTC"
// instead of "Z", unlike utcText.
QString whenText(const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC"); }

// The signing time of the newest list taken before: invalid when none was; false when the
// record is there but cannot be read.
bool newestAccepted(QDateTime *newest, QString *why)
{
    *newest = QDateTime();
    // No record means no list was accepted before: true with an invalid time, so the age check
    // lets any signing time through.
    if (!QFileInfo::exists(acceptedListPath()))
        return true;
    QByteArray text;
    if (!readSmall(acceptedListPath(), &text, why))
        return false;
    const QString line = QString::fromLatin1(text).trimmed();
    SignatureFile probe;
    // The prefix's length is cut off whatever the line starts with; the startsWith test below
    // refuses a line that did not begin with it.
    const QByteArray stamp = line.mid(RecordPrefix.size()).toLatin1();
    *newest = QDateTime::fromString(QString::fromLatin1(stamp), Qt::ISODate);
    if (!line.startsWith(RecordPrefix) || !newest->isValid()) {
        *why = QStringLiteral("it does not hold \"signed\" and a time");
        return false;
    }
    return true;
}

bool recordAccepted(const QDateTime &signedAt, QString *why)
{
    // QSaveFile writes a temporary file and replaces the record only on commit, so a short or
    // failed write leaves the earlier record as it was.
    QSaveFile out(acceptedListPath());
    const QByteArray text = (RecordPrefix + utcText(signedAt) + QStringLiteral("\r\n")).toLatin1();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}

} // namespace

QString updateKeysPath() { return platform::programFolder() + QStringLiteral("/update-key.pub"); }
QString acceptedListPath() { return platform::programFolder() + QStringLiteral("/UpdateListAccepted.txt"); }
// Signatures are required as soon as the file exists, even when it is empty or unreadable;
// checkSignedList then refuses the list instead of falling back to taking it unsigned.
bool signaturesRequired() { return QFileInfo::exists(updateKeysPath()); }

ListTrust checkSignedList(const QString &listPath, const QString &sigPath, const QDateTime &now)
{
    QByteArray text;
    QString why;
    QList<PublicKey> keys;
    if (!readSmall(updateKeysPath(), &text, &why) || !readPublicKeys(text, &keys, &why))
        return refused(QStringLiteral("this workstation's update-key.pub cannot be used: ") + why,
                       QStringLiteral("Put the public key lines that sign-updates --new-key wrote (KEYFILE.pub) into it, "
                                      "one a line."));

    SignatureFile sig;
    if (!readSmall(sigPath, &text, &why))
        return refused(QStringLiteral("its signature (updates.txt.sig) cannot be read: ") + why, AskToSign);
    if (!SignatureFile::parse(text, &sig, &why))
        return refused(QStringLiteral("its signature file (updates.txt.sig) cannot be read: ") + why,
                       QStringLiteral("Sign the list with the sign-updates command of this version or an earlier one."));

    // The loop does not stop at a match, so the last key that both has the fingerprint and
    // verifies is kept; the pointer stays good because keys lives to the end of the function.
    const PublicKey *signer = nullptr;
    for (const PublicKey &key : keys)
        if (key.fingerprint() == sig.statement.keyFingerprint && verify(sig, key))
            signer = &key;
    // With no key verifying, a key that carries the statement's fingerprint means the file's
    // values or signature were altered; no such key means an unknown signer.
    if (!signer) {
        bool known = false;
        for (const PublicKey &key : keys)
            known = known || key.fingerprint() == sig.statement.keyFingerprint;
        if (known)
            return refused(QStringLiteral("its signature file was changed after signing (the signature does not match it)"),
                           AskToSign + QStringLiteral(" Find out who changed the file on the server."));
        return refused(QStringLiteral("it is signed with key %1, which is not in this workstation's update-key.pub")
                           .arg(sig.statement.keyFingerprint),
                       QStringLiteral("If the keepers have a new key, add its public key line to update-key.pub; "
                                      "otherwise someone else signed this list."));
    }
    // The hash is of the local copy's exact bytes, compared as lower-case hexadecimal text with
    // the signed one.
    if (fileSha256(listPath) != sig.statement.listSha256)
        return refused(QStringLiteral("the list was changed after it was signed (its SHA-256 is not the signed one)"),
                       AskToSign + QStringLiteral(" Find out who changed the list on the server."));
    // expires is the last good day: a signature expiring 2027-01-12 is taken all that UTC day and
    // refused from 2027-01-13 00:00 UTC.
    if (now.toUTC().date() > sig.statement.expires)
        return refused(QStringLiteral("its signature expired at the end of %1 (UTC)").arg(dateText(sig.statement.expires)),
                       AskToSign);
    // With now at 2026-12-13 10:00:00 UTC, a signing time of 2026-12-14 10:00:00 passes and
    // 2026-12-14 10:00:01 is refused.
    if (sig.statement.signedAt > now.addSecs(SignedAheadToleranceSecs))
        return refused(QStringLiteral("it was signed on %1, more than a day after this workstation's clock (%2)")
                           .arg(whenText(sig.statement.signedAt), whenText(now)),
                       QStringLiteral("Check the clock of the machine that signed the list and of this workstation, "
                                      "then sign the list again."));

    // Two checks on one program folder at the same moment must not lower the record: the
    // one that read it first could write an older time over the newer one.
    QLockFile lock(acceptedListPath() + QStringLiteral(".lock"));
    // The lock is released when it goes out of scope, on every return below.
    if (!lock.tryLock(RecordLockWaitMs))
        return refused(QStringLiteral("another check of the update list in this program folder did not finish"),
                       QStringLiteral("Check again in a minute."));
    QDateTime newest;
    if (!newestAccepted(&newest, &why))
        return refused(QStringLiteral("the record of the newest list taken before (%1) cannot be read: %2")
                           .arg(QFileInfo(acceptedListPath()).fileName(), why),
                       QStringLiteral("Nobody but this program writes it; find out who changed it, then delete it."));
    // Only a strictly older signing time is refused; the same list checked again, with an equal
    // time, passes.
    if (newest.isValid() && sig.statement.signedAt < newest)
        return refused(QStringLiteral("it was signed on %1, before the list this workstation took last (signed on %2): "
                                      "an old list is being served again")
                           .arg(whenText(sig.statement.signedAt), whenText(newest)),
                       QStringLiteral("Check that this workstation reaches the right update server and that the list "
                                      "there is the current one."));
    // The record is written only for a newer time, so a recheck of the same list leaves it
    // untouched; when it cannot be written, the list is refused rather than taken unrecorded.
    if ((!newest.isValid() || sig.statement.signedAt > newest) && !recordAccepted(sig.statement.signedAt, &why))
        return refused(QStringLiteral("%1 cannot be written: %2").arg(acceptedListPath(), why),
                       QStringLiteral("Let this program write in its folder."));

    // The key's name, when it has one, follows the fingerprint in parentheses, e.g. " (keepers)".
    const QString name = signer->name.isEmpty() ? QString() : QStringLiteral(" (") + signer->name + u')';
    return {ListTrust::State::Signed,
            QStringLiteral("The update list is signed with key %1%2 on %3; the signature is good until the end of %4 (UTC).")
                .arg(signer->fingerprint(), name, whenText(sig.statement.signedAt), dateText(sig.statement.expires))};
}

ListTrust checkUpdateList(const QString &remoteList, const QString &localList, bool listFetched)
{
    if (!signaturesRequired())
        return {ListTrust::State::Unsigned,
                QStringLiteral("The update list is not signed: this workstation has no update-key.pub, so it takes "
                               "whatever list the update server gives.")};
    const QString sigPath = localList + QStringLiteral(".sig");
    // When the list was not fetched, the list and signature kept from the last check are checked
    // again, including against the record.
    if (listFetched) {
        // The signature of an earlier list must not stand in for one the server does not have.
        QFile::remove(sigPath);
        // Without a signature from the server the new list is refused; lastFailure supplies the
        // transfer's reason for the message.
        if (!HttpGetFile(remoteList + QStringLiteral(".sig"), false, QByteArray(), nullptr, {SmallFileLimit, false}))
            return refused(QStringLiteral("the update server gave no signature for it (updates.txt.sig: %1)").arg(lastFailure()),
                           QStringLiteral("Ask the update server's keepers to sign the list (norvix-studio sign-updates) "
                                          "and to publish updates.txt.sig beside it."));
    }
    // The clock is read once here, so every time check in checkSignedList uses the same moment.
    return checkSignedList(localList, sigPath, platform::clock().now());
}

} // namespace update

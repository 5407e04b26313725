#pragma once

// A key of the update server's keepers for tests: made and used by the program's own signing
// unit, as sign-updates makes and uses one.

#include "update/UpdateListSignature.h"

#include <QCryptographicHash>

struct SigningKey {
    QByteArray privatePem;
    update::signing::PublicKey publicKey;

    static SigningKey make(const QString &name)
    {
        SigningKey k;
        QString error;
        if (!update::signing::makeKeyPair(&k.privatePem, &k.publicKey, &error))
            qFatal("no key: %s", qPrintable(error));
        k.publicKey.name = name;
        return k;
    }

    // The text of updates.txt.sig for `list`.
    QByteArray signatureOf(const QByteArray &list, const QDateTime &signedAt, const QDate &expires) const
    {
        update::signing::Statement s;
        s.signedAt = signedAt;
        s.expires = expires;
        s.listSha256 = QCryptographicHash::hash(list, QCryptographicHash::Sha256).toHex();
        update::signing::SignatureFile file;
        QString error;
        if (!update::signing::sign(privatePem, s, &file, &error))
            qFatal("cannot sign: %s", qPrintable(error));
        return file.text();
    }

    QByteArray publicLine() const { return publicKey.line().toUtf8() + '\n'; }
};

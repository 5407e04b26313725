#pragma once

#include <QStringList>
#include <QTextStream>

// sign-updates --new-key KEYFILE: makes an Ed25519 key pair, the private key in KEYFILE (mode
// 0600, never replacing a file) and its public key line in KEYFILE.pub.
// sign-updates --key KEYFILE [--expires YYYY-MM-DD] PATH/updates.txt: writes
// PATH/updates.txt.sig, the signature of the list as it is now, good until the end of the
// given day (default: 30 days after today), UTC.
// Returns 0 when the file was written, 1 when it could not be, 2 on a usage error.
int runSignUpdates(const QStringList &args, QTextStream &out, QTextStream &err);

void registerSignUpdatesCommand();

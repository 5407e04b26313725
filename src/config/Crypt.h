#pragma once

#include <QString>

// The cipher behind clsCurrentUser::Crypt. AES-256-GCM with a fresh random nonce per call
// and a key compiled into the program; the line is "NX1." followed by base64url (no
// padding) of nonce, ciphertext and tag: one line, no commas, no quotes, no blanks.
//
// What it protects: DBServer.txt (the database password) against being read or altered by
// someone who has the file but not the program. What it does not: anyone who has the
// program has the key, so this is obfuscation against casual reading, not a secret store.
namespace cipher {

QString encipher(const QString &plain);
// Throws ConfigError when the line is not one this program made or was altered.
QString decipher(const QString &line);

} // namespace cipher

#pragma once

#include <QDateTime>
#include <QString>

// Whether this workstation trusts the update list it fetched. A workstation whose program
// folder holds update-key.pub (the public keys of the update server's keepers, one a line)
// takes a list only with a signature (updates.txt.sig beside it) made by one of those keys,
// not expired, and not older than the newest list it took before; without that file it takes
// every list, as earlier versions do.
namespace update {

struct ListTrust {
    enum class State { Unsigned, Signed, Refused };
    State state = State::Unsigned;
    // What the program-update window shows and the command prints: which key signed the list,
    // why it was refused (and what to do), or that it is not signed.
    QString message;
    bool refused() const { return state == State::Refused; }
};

QString updateKeysPath();       // program folder & "/update-key.pub"
// The signing time of the newest list accepted, beside the ledger, so a list served again
// after a newer one was taken is refused.
QString acceptedListPath();     // program folder & "/UpdateListAccepted.txt"
bool signaturesRequired();      // update-key.pub exists

// Checks the list at `listPath` against the signature file `sigPath` at the time `now`. An
// accepted list newer than any before is recorded in acceptedListPath().
ListTrust checkSignedList(const QString &listPath, const QString &sigPath, const QDateTime &now);

// After a fetch of the list `remoteList` to `localList`: when signatures are required, fetches
// its signature (remoteList & ".sig") beside it and checks the two. When the list was not
// fetched, the copies kept from the last check are checked again. Reads the clock.
ListTrust checkUpdateList(const QString &remoteList, const QString &localList, bool listFetched);

} // namespace update

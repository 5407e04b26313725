#pragma once

#include <QString>
#include <functional>

namespace db { class Connection; }

// cmdDeleteDuplicates on the update server's Build_File.dbo.DBUpdates: of each set of
// "SCRIPT" rows whose text is identical, character for character, the row with the lowest ID
// stays and the others are deleted. Texts that merely look alike (letter case, blanks, the
// characters that are wildcards in LIKE) are different scripts and all stay.
struct DuplicateScan {
    std::function<void(const QString &)> log;
    // The script of each row that is deleted, as the window shows it while it works.
    std::function<void(const QString &script)> showScript;
    std::function<void()> yield;
};

// Returns the number of rows deleted; throws DbError when a statement fails.
int deleteDuplicateScripts(db::Connection &server, const DuplicateScan &scan);

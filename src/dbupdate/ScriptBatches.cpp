/*
 * Cuts SQL text at GO lines and runs the pieces. RunSqlText runs each batch on the local
 * connection and stops at the first failure. AddScriptsFromText either executes every piece on the
 * update server or stores it as a new script through a fresh DoUpdate, going on past errors.
 */
#include "dbupdate/ScriptBatches.h"

#include "config/NextToken.h"
#include "db/Connection.h"
#include "dbupdate/DoUpdate.h"
#include "platform/Dialogs.h"

namespace {
const QString BatchSeparator = QStringLiteral("GO\r\n");

QString rowCountText(qint64 n, const char *what)
{
    // Example: n 1 with " affected" gives "(1 row affected)"; n 3 with "" gives "(3 rows)".
    return QStringLiteral("(%1 %2%3)").arg(n).arg(n == 1 ? QStringLiteral("row") : QStringLiteral("rows"),
                                                 QLatin1String(what));
}
} // namespace

bool RunSqlText(const DbUpdateEnv &env, const QString &text, SqlTextOutcome *outcome)
{
    if (!text.isEmpty()) {
        // The appended line break makes the last piece end in a line break like the others, which
        // the trim below takes off.
        TokenWalker walker(text + QStringLiteral("\r\n"), BatchSeparator);
        while (walker.hasMore()) {
            const QStringView piece = walker.next();
            // Drops the last two characters, the line break before the GO line. qMax keeps a piece
            // shorter than two characters from giving a negative count.
            const QString batch = piece.left(qMax<qsizetype>(0, piece.size() - 2)).toString();
            // The piece left after a final GO line, or between two GO lines, holds nothing to run.
            if (isBlankPiece(batch))
                continue;
            try {
                // Without an outcome the batch is only executed, and no rows or counts are read.
                if (!outcome) {
                    env.local->execute(batch);
                    continue;
                }
                db::ResultSet result = env.local->query(batch);
                // A batch with rows replaces lastResult, so only the last such batch is kept.
                // Otherwise a non-negative rowsAffected is counted, and a negative one adds
                // nothing.
                if (result.hasRows()) {
                    outcome->counts.append(rowCountText(result.rows.size(), ""));
                    outcome->lastResult = std::move(result);
                } else if (result.rowsAffected >= 0) {
                    outcome->counts.append(rowCountText(result.rowsAffected, " affected"));
                }
            } catch (const std::exception &e) {
                // The first failure returns before "done" is written, so false means the later
                // batches never ran.
                env.write(errorDescription(e) + u' ' + batch);
                return false;
            }
        }
    }
    env.write(QStringLiteral("done"));
    return true;
}

void AddScriptsFromText(const DbUpdateEnv &env, const QString &text, bool testFirst)
{
    TokenWalker walker(text, BatchSeparator);
    while (walker.hasMore()) {
        const QString piece = walker.next().toString();
        try {
            // Pieces are neither trimmed nor checked for blanks here; each goes as cut.
            if (testFirst) {
                env.server->execute(piece);
            } else {
                // A fresh script window for each piece: a new script with its proposed number.
                DoUpdate window(env);
                window.proposeVersion();
                window.fields.script = piece;
                window.cmdSaveUpdate(0);
            }
        } catch (const std::exception &e) {
            const QString d = errorDescription(e);
            // Only descriptions containing INCORRECT, in any case, are logged. Every other failure
            // is passed over and the loop goes on.
            if (d.contains(QStringLiteral("INCORRECT"), Qt::CaseInsensitive))
                env.write(d + QStringLiteral("  ") + piece);
        }
        env.letEventsRun();
    }
    env.ask().message(QStringLiteral("Done."));
}

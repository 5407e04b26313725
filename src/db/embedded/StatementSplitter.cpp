#include "db/embedded/StatementSplitter.h"
#include "db/DbError.h"
#include "db/embedded/TokenUtil.h"

namespace db::embedded {

namespace {

bool startsStatement(const Token &t)
{
    static const KeywordSet keywords = {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "ALTER", "DROP", "USE", "SET",
                                        "PRINT", "EXEC", "EXECUTE", "DECLARE", "IF", "ELSE", "BEGIN", "END", "COMMIT",
                                        "ROLLBACK", "TRUNCATE", "WHILE", "RETURN", "GO", "MERGE", "DBCC", "GRANT",
                                        "REVOKE", "DENY", "DEALLOCATE", "BACKUP", "RESTORE", "RAISERROR", "WAITFOR"};
    return keywords.contains(t);
}

bool isBlockBegin(const Statement &s, const Token &next)
{
    // BEGIN alone opens a block; BEGIN TRAN / BEGIN TRANSACTION / BEGIN TRY is a statement.
    return s.size() == 1 && s.first().isWord("BEGIN") && !next.isWord("TRAN") && !next.isWord("TRANSACTION")
        && !next.isWord("DISTRIBUTED");
}

} // namespace

QVector<Statement> splitStatements(const QVector<Token> &tokens)
{
    QVector<Statement> out;
    Statement cur;
    int depth = 0;
    int caseDepth = 0;
    bool sawSelectOrValues = false;  // at the outer level of the current statement
    auto flush = [&] {
        if (!cur.isEmpty())
            out.append(cur);
        cur.clear();
        sawSelectOrValues = false;
        caseDepth = 0;
    };
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.isSymbol("(")) {
            // the rewriter recurses into nested calls; SQLite itself stops at depth 1000
            if (++depth > 500)
                throw DbError(QStringLiteral("Some part of your SQL statement is nested too deeply. "
                                             "Rewrite the query or break it up into smaller queries."));
        } else if (t.isSymbol(")")) {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && t.isSymbol(";")) {
            flush();
            continue;
        }
        if (depth == 0 && t.isWord("CASE"))
            ++caseDepth;
        if (depth == 0 && !cur.isEmpty() && startsStatement(t)) {
            const Token &first = cur.first();
            const Token &prev = cur.last();
            bool split = true;
            if (t.isWord("END") && caseDepth > 0) {
                --caseDepth;
                split = false;
            } else if (t.isWord("ELSE") && caseDepth > 0) {
                // CASE ... ELSE x END, not IF ... ELSE
                split = false;
            } else if (t.isWord("SELECT")) {
                if (prev.isWord("UNION") || prev.isWord("ALL") || prev.isWord("EXCEPT") || prev.isWord("INTERSECT")
                    || prev.isSymbol("("))
                    split = false;
                else if ((first.isWord("INSERT") || first.isWord("WITH")) && !sawSelectOrValues)
                    split = false;   // INSERT ... SELECT, and the query after WITH's named ones
                else if (first.isWord("CREATE") && prev.isWord("AS"))
                    split = false;
            } else if ((t.isWord("ALTER") || t.isWord("DROP")) && first.isWord("ALTER") && i + 1 < tokens.size()
                       && (tokens.at(i + 1).isWord("COLUMN") || tokens.at(i + 1).isWord("CONSTRAINT"))) {
                // ALTER TABLE t ALTER COLUMN c ..., ALTER TABLE t DROP COLUMN c
                split = false;
            } else if (t.isWord("SET")) {
                // the SET clause of UPDATE, and ALTER ... SET
                split = !(first.isWord("UPDATE") || first.isWord("ALTER"));
            } else if (t.isWord("ELSE") || t.isWord("END")) {
                split = true;
            } else if (prev.isWord("BEGIN") || prev.isWord("END") || prev.isWord("COMMIT") || prev.isWord("ROLLBACK")) {
                // BEGIN TRAN, END TRY are read by the next checks; COMMIT TRAN etc.
                split = !(t.isWord("TRAN") || t.isWord("TRANSACTION"));
            } else if (t.isWord("UPDATE") && (prev.isWord("FOR") || prev.isWord("OF"))) {
                split = false;
            } else if (t.isWord("EXEC") || t.isWord("EXECUTE")) {
                split = !(first.isWord("INSERT") && !sawSelectOrValues);
            }
            if (isBlockBegin(cur, t))
                split = true;
            if (split) {
                flush();
            }
        }
        if (depth == 0 && (t.isWord("SELECT") || t.isWord("VALUES")))
            sawSelectOrValues = true;
        if (depth == 0 && t.isWord("END") && cur.isEmpty()) {
            cur.append(t);
            flush();
            continue;
        }
        if (depth == 0 && t.isWord("ELSE") && cur.isEmpty()) {
            cur.append(t);
            flush();
            continue;
        }
        cur.append(t);
        // A lone BEGIN opens a block: it is a statement of its own.
        if (cur.size() == 1 && t.isWord("BEGIN")) {
            const Token next = i + 1 < tokens.size() ? tokens.at(i + 1) : Token();
            if (isBlockBegin(cur, next))
                flush();
        }
    }
    flush();
    return out;
}

} // namespace db::embedded

#pragma once

#include "db/embedded/Rewritten.h"
#include "db/embedded/StatementSplitter.h"

namespace db::embedded {

// Turns one T-SQL statement into what SQLite runs. Works on tokens only, so string literals,
// bracketed names and comments are never altered. Throws DbError in SQL Server's words.
class TSqlRewriter {
public:
    explicit TSqlRewriter(RewriteContext &ctx) : m_ctx(ctx) {}

    Rewritten rewrite(const Statement &s, bool forUpdate = false);

    // The passes for an ordinary statement (SELECT, INSERT, UPDATE, DELETE ...).
    QString dml(const QVector<Token> &tokens, Rewritten &out, bool forUpdate = false);

    // Where a name of one, two or three parts lives: the attached database and the table.
    QPair<QString, QString> resolveTable(const QStringList &parts, Rewritten &out);

private:
    Rewritten rewriteCreate(const Statement &s);
    Rewritten rewriteAlter(const Statement &s);
    Rewritten rewriteDrop(const Statement &s);
    Rewritten rewriteSet(const Statement &s);
    Rewritten rewriteSelectInto(const Statement &s, int intoAt);
    QVector<Token> rewriteUpdateFrom(const QVector<Token> &t);
    // The columns an INSERT or UPDATE writes, and the table as the server names it in errors.
    QVector<ColumnInfo> writtenColumns(const QVector<Token> &t, Rewritten &out, QString *tableName);

    QVector<Token> resolveNames(const QVector<Token> &t, Rewritten &out);
    QVector<Token> addLocator(const QVector<Token> &t, Rewritten &out);
    Token catalogSource(const QString &schema, bool sys, const QString &view, const QString &written);
    Token objectIdCall(const QVector<Token> &t, int open, int close, Rewritten &out);

    RewriteContext &m_ctx;
    QVector<QPair<QString, QString>> m_tables;   // (schema, table) the statement names
};

// Separate passes, each one linear in the statement's length.
QVector<Token> removeTableHints(const QVector<Token> &t);
QVector<Token> topToLimit(const QVector<Token> &t);
// UPDATE TOP (n) t SET ... [WHERE c] and DELETE TOP (n) [FROM] t [WHERE c]: the writes limited
// to n of the rows the condition finds, picked by rowid (SQLite has no TOP for writes).
QVector<Token> limitedWrite(const QVector<Token> &t);
// INSERT INTO t VALUES | SELECT without a column list into a table with an identity: the
// columns but the identity, listed, as SQL Server fills them (SQLite would count the identity).
QVector<Token> listColumnsBesideIdentity(const QVector<Token> &t, const QVector<ColumnInfo> &columns);
QVector<Token> aliasPlainColumns(const QVector<Token> &t);
QVector<Token> rewriteFunctions(const QVector<Token> &t);
// `+` between text operands becomes `||`; date literals compared with or assigned to a
// date-time column are written in the stored form, text literals against a number column
// are converted to numbers (blank text is 0). `columns` maps lower-case names to kinds.
QVector<Token> rewriteOperators(const QVector<Token> &t, const QHash<QString, ColumnKind> &columns);

// datetime + n, n + datetime and datetime - n (after rewriteFunctions) add n days, as on the
// server, through norvix_dateplus. `columns` maps lower-case names to kinds.
QVector<Token> addDaysToDates(const QVector<Token> &t, const QHash<QString, ColumnKind> &columns);

// INSERT and UPDATE (already rewritten): each value written into a column of `columns` whose
// declared type is kept goes through norvix_store; `table` names the table in its errors.
QVector<Token> keepStoredTypes(const QVector<Token> &t, const QVector<ColumnInfo> &columns, const QString &table);
// The right operand of every / and % goes through norvix_divisor (zero is an error).
QVector<Token> guardDivisors(const QVector<Token> &t);

// "mm/dd/yyyy[ hh:mm[:ss][ AM|PM]]", "yyyy-mm-dd[ hh:mm:ss[.fff]]", "yyyymmdd" -> stored text.
// Returns a null QString when the text is none of these.
QString normalizeDateTimeText(const QString &text);

} // namespace db::embedded

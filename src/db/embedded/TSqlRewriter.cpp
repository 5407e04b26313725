/*
 * Dispatches one tokenized T-SQL statement by its first words. Control-flow and transaction words
 * become actions that carry no SQL. Statements the embedded engine cannot run throw DbError with a
 * needs-server message. Ordinary statements are reshaped into SQLite tokens by dml, which runs a
 * fixed chain of token passes and joins the result into text. Along the way resolveTable records,
 * in the Rewritten result, each schema touched and each table named. m_tables is cleared at the
 * start of each dml call and read after the name passes, so it only ever describes the current
 * statement.
 */
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/DbError.h"

namespace db::embedded {

namespace {

// Returns the index of the first keyword kw in [from, to) that lies outside parentheses, or -1 if
// there is none. A "(" with a later match jumps to its ")", so in SELECT a, (SELECT b INTO c) the
// inner INTO is skipped. An unbalanced "(" (match -1) is stepped over, and the scan continues
// inside it.
int findTopLevel(const QVector<Token> &t, int from, int to, const char *kw, const QVector<int> &match)
{
    for (int i = from; i < to; ++i) {
        if (t.at(i).isSymbol("(") && match.at(i) > i)
            i = match.at(i);
        else if (t.at(i).isWord(kw))
            return i;
    }
    return -1;
}

// Tokens [from, to), taken as a length of to - from.
QVector<Token> slice(const QVector<Token> &t, int from, int to) { return t.mid(from, to - from); }

} // namespace

// Branches are tried in a fixed order, and some rely on it: UPDATE TOP and DELETE TOP are caught
// before the plain UPDATE, INSERT and DELETE branches. A statement no branch claims ends in
// syntaxError near its first token.
Rewritten TSqlRewriter::rewrite(const Statement &s, bool forUpdate)
{
    Rewritten out;
    if (s.isEmpty()) {
        out.action = Rewritten::Action::Noop;
        return out;
    }
    const Token &first = s.first();
    // A default Token stands in when there is a single token, so the checks on the second token
    // below never read past the end.
    const Token second = s.size() > 1 ? s.at(1) : Token();
    using A = Rewritten::Action;
    auto simple = [&](A a) {
        out.action = a;
        return out;
    };
    if (first.isWord("IF")) {
        // IF with nothing after it is a syntax error near IF.
        if (s.size() < 2)
            syntaxError(first.text);
        // IF cond becomes a query for one 0/1 value: IF x > 1 gives SELECT CASE WHEN x > 1 THEN 1
        // ELSE 0 END.
        QVector<Token> cond = {makeWord(QStringLiteral("SELECT"), QString()), makeWord(QStringLiteral("CASE")),
                               makeWord(QStringLiteral("WHEN"))};
        cond += slice(s, 1, int(s.size()));
        cond += {makeWord(QStringLiteral("THEN")), makeWord(QStringLiteral("1")), makeWord(QStringLiteral("ELSE")),
                 makeWord(QStringLiteral("0")), makeWord(QStringLiteral("END"))};
        out.sql.append(dml(cond, out));
        out.action = A::If;
        return out;
    }
    // A program reads whether its write found a row this way after every write; the engine
    // knows the count without asking SQLite.
    if (s.size() == 2 && first.isWord("SELECT") && second.kind == TokKind::Variable
        && second.text.compare(QLatin1String("@@ROWCOUNT"), Qt::CaseInsensitive) == 0)
        return simple(A::RowCount);
    // ELSE, END and a bare BEGIN only mark blocks and carry no SQL.
    if (first.isWord("ELSE"))
        return simple(A::Else);
    if (first.isWord("END"))
        return simple(A::BlockEnd);
    if (first.isWord("BEGIN")) {
        if (s.size() == 1)
            return simple(A::BlockBegin);
        // BEGIN TRAN or BEGIN TRANSACTION starts a transaction; any other BEGIN x is reported as
        // needing the server, named by its second word.
        if (second.isWord("TRAN") || second.isWord("TRANSACTION"))
            return simple(A::Begin);
        throw DbError(needsServerMessage(QStringLiteral("BEGIN %1").arg(second.text)));
    }
    if (first.isWord("COMMIT"))
        return simple(A::Commit);
    if (first.isWord("ROLLBACK"))
        return simple(A::Rollback);
    // GO separates batches only for the tools that cut scripts; sent to the server inside a
    // batch it is a syntax error, and a script that passes here must pass there too.
    if (first.isWord("GO"))
        syntaxError(first.text);
    // PRINT's message is dropped.
    if (first.isWord("PRINT"))
        return simple(A::Noop);
    if (first.isWord("USE")) {
        // USE takes exactly one name: USE a b reports near b, and a bare USE reports near USE.
        if (s.size() != 2 || !second.isName())
            syntaxError(s.size() > 2 ? s.at(2).text : first.text);
        out.database = second.name();
        // The Agent's job scripts start with USE [msdb]: say what is missing, not that a
        // database of that name was never created.
        if (out.database.compare(QLatin1String("msdb"), Qt::CaseInsensitive) == 0)
            throw DbError(needsServerMessage(QStringLiteral("SQL Server Agent (the msdb database)")));
        return simple(A::Use);
    }
    if (first.isWord("SET"))
        return rewriteSet(s);
    if (first.isWord("DECLARE"))
        throw DbError(needsServerMessage(QStringLiteral("DECLARE (T-SQL variables and cursors)")));
    if (first.isWord("EXEC") || first.isWord("EXECUTE"))
        throw DbError(needsServerMessage(QStringLiteral("Running a stored procedure (%1 %2)")
                                             .arg(first.text, joinOriginal(s, 1, qMin(int(s.size()), 6)))));
    if (first.isWord("CREATE"))
        return rewriteCreate(s);
    if (first.isWord("ALTER"))
        return rewriteAlter(s);
    if (first.isWord("DROP"))
        return rewriteDrop(s);
    // TRUNCATE TABLE t becomes DELETE FROM t; every token after TABLE is kept as it is.
    if (first.isWord("TRUNCATE")) {
        if (!second.isWord("TABLE"))
            syntaxError(first.text);
        QVector<Token> del = {makeWord(QStringLiteral("DELETE"), QString()), makeWord(QStringLiteral("FROM"))};
        del += slice(s, 2, int(s.size()));
        out.sql.append(dml(del, out));
        return out;
    }
    if (first.isWord("SELECT") || first.isWord("WITH")) {
        const QVector<int> match = matchParens(s);
        const int into = findTopLevel(s, 1, int(s.size()), "INTO", match);
        // Only a statement that starts with SELECT is rerouted on a top-level INTO; a WITH
        // statement goes through dml. Only this branch passes forUpdate on.
        if (into > 0 && first.isWord("SELECT"))
            return rewriteSelectInto(s, into);
        out.sql.append(dml(s, out, forUpdate));
        return out;
    }
    // This runs before the UPDATE branch, so an UPDATE TOP never reaches the FROM check below.
    if ((first.isWord("UPDATE") || first.isWord("DELETE")) && second.isWord("TOP")) {
        out.sql.append(dml(limitedWrite(s), out));
        return out;
    }
    if (first.isWord("UPDATE")) {
        const QVector<int> match = matchParens(s);
        // Only a FROM outside parentheses counts; a FROM inside a parenthesized subquery leaves
        // the UPDATE as it is.
        if (findTopLevel(s, 1, int(s.size()), "FROM", match) > 0) {
            out.sql.append(dml(rewriteUpdateFrom(s), out));
            return out;
        }
        out.sql.append(dml(s, out));
        return out;
    }
    // INTO and FROM are reserved, so INSERT INTO and DELETE FROM skip this branch and fall to the
    // next one unchanged.
    if ((first.isWord("INSERT") || first.isWord("DELETE")) && second.isName() && !isReserved(second)) {
        // INTO and FROM are optional in T-SQL and required by SQLite.
        QVector<Token> full = s;
        // The word goes in at index 1: INSERT t VALUES (1) becomes INSERT INTO t VALUES (1).
        full.insert(1, makeWord(QLatin1String(first.isWord("INSERT") ? "INTO" : "FROM")));
        out.sql.append(dml(full, out));
        return out;
    }
    if (first.isWord("INSERT") || first.isWord("DELETE")) {
        out.sql.append(dml(s, out));
        return out;
    }
    // A leading unreserved name is either a server-only command word or a procedure call, and
    // every path below throws.
    if (first.isName() && !isReserved(first)) {
        // T-SQL runs "proc args" as the first statement of a batch as a procedure call.
        static const char *const serverOnly[] = {"WHILE", "RAISERROR", "DBCC", "BACKUP", "RESTORE", "GRANT",
                                                 "REVOKE", "DENY", "MERGE", "WAITFOR", "DEALLOCATE", "OPEN",
                                                 "FETCH", "CLOSE", "RETURN", "SAVE"};
        // None of these words is in the reserved list, so they reach this branch; they are named
        // as they are rather than taken for a procedure.
        for (const char *w : serverOnly)
            if (first.isWord(w))
                throw DbError(needsServerMessage(first.text.toUpper()));
        QStringList parts;
        // e is the index just past the dotted name: for dbo.p 1, parts is dbo, p and e is 3.
        const int e = parseMultipart(s, 0, &parts);
        // What follows a procedure's name is its arguments; anything else is not T-SQL.
        if (e < s.size()) {
            const Token &arg = s.at(e);
            // An argument starts with a literal, a variable, a ? parameter, a minus sign or an
            // unreserved name. So p 'x' is treated as a procedure, while p = 1 is a syntax error
            // near =.
            const bool argument = arg.kind == TokKind::String || arg.kind == TokKind::Number
                || arg.kind == TokKind::Variable || arg.kind == TokKind::Param || arg.isSymbol("-")
                || (arg.isName() && !isReserved(arg));
            if (!argument)
                syntaxError(arg.text);
        }
        throw DbError(needsServerMessage(QStringLiteral("The stored procedure '%1'").arg(parts.join(QLatin1Char('.')))));
    }
    syntaxError(first.text);
}

QPair<QString, QString> TSqlRewriter::resolveTable(const QStringList &parts, Rewritten &out)
{
    if (parts.isEmpty())
        syntaxError(QString());
    QString schema;
    if (parts.size() >= 3 && !parts.at(parts.size() - 3).isEmpty()) {
        const QString db = parts.at(parts.size() - 3);
        if (db.compare(QLatin1String("msdb"), Qt::CaseInsensitive) == 0)
            throw DbError(needsServerMessage(QStringLiteral("SQL Server Agent (the msdb database)")));
        if (db.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
            schema = QStringLiteral("temp");
        else
            schema = m_ctx.attach(db);
    } else {
        schema = m_ctx.defaultSchema();
    }
    const QString table = parts.last();
    if (table.startsWith(QLatin1Char('#')))
        schema = QStringLiteral("temp");
    if (!schema.isEmpty() && !out.schemas.contains(schema))
        out.schemas.append(schema);
    out.written.insert(table.toLower(), parts.join(QLatin1Char('.')));
    return {schema, table};
}

QVector<ColumnInfo> TSqlRewriter::writtenColumns(const QVector<Token> &t, Rewritten &out, QString *tableName)
{
    // Only INSERT and UPDATE statements of at least three tokens yield columns. An empty result
    // makes dml skip the identity and stored-type passes, and in that case *tableName is left
    // untouched.
    if (t.size() < 3 || !(t.first().isWord("INSERT") || t.first().isWord("UPDATE")))
        return {};
    // The table name starts at 2 after INSERT INTO, otherwise at 1 (UPDATE t, INSERT t).
    const int from = t.first().isWord("INSERT") && t.at(1).isWord("INTO") ? 2 : 1;
    QStringList parts;
    if (parseMultipart(t, from, &parts) == from || parts.isEmpty())
        return {};
    const auto ref = resolveTable(parts, out);
    const QVector<ColumnInfo> columns = m_ctx.columns(ref.first, ref.second);
    // The name used in errors is database.dbo.table, where database is the written one, tempdb for
    // a # table, or else the default. For example, INSERT INTO #t gives tempdb.dbo.#t.
    const QString database = parts.size() >= 3 && !parts.at(parts.size() - 3).isEmpty() ? parts.at(parts.size() - 3)
        : ref.second.startsWith(QLatin1Char('#'))                                        ? QStringLiteral("tempdb")
                                                                                          : m_ctx.defaultDatabaseName();
    *tableName = database + QStringLiteral(".dbo.") + ref.second;
    return columns;
}

QString TSqlRewriter::dml(const QVector<Token> &tokens, Rewritten &out, bool forUpdate)
{
    QString writtenTable;
    // Written columns are read from the tokens as given, before any pass reshapes them.
    const QVector<ColumnInfo> written = writtenColumns(tokens, out, &writtenTable);
    // Clearing m_tables here keeps an earlier statement's tables out of the column kinds built
    // below.
    m_tables.clear();
    QVector<Token> t = removeTableHints(tokens);
    t = topToLimit(t);
    if (!written.isEmpty())
        t = listColumnsBesideIdentity(t, written);
    t = aliasPlainColumns(t);
    t = resolveNames(t, out);
    if (forUpdate)
        t = addLocator(t, out);
    // Functions are rewritten before the date and operator passes, which expect that shape;
    // divisors and stored types come after, on the values' final form.
    t = rewriteFunctions(t);
    bool wantsColumns = false;
    // The kind map is only built when a token could need it: a +, a -, a string literal, or a run
    // holding folded texts.
    for (const Token &k : t)
        if (k.isSymbol("+") || k.isSymbol("-") || k.kind == TokKind::String || k.texts > 0) {
            wantsColumns = true;
            break;
        }
    if (wantsColumns) {
        // What the statement's own tables say about their columns decides text or number.
        // A name that is a number in one table and not in another stays undecided, so that
        // a literal meant for the text column is never converted to a number.
        QHash<QString, ColumnKind> kinds;
        for (const auto &ref : std::as_const(m_tables))
            for (const ColumnInfo &c : m_ctx.columns(ref.first, ref.second)) {
                const QString name = c.name.toLower();
                ColumnKind kind = kindOfType(c.type);
                const auto seen = kinds.constFind(name);
                // For example, if one table's qty is a Number and another's is not, qty becomes
                // Other. Two differing kinds where neither is Number keep the later table's kind.
                if (seen != kinds.constEnd() && *seen != kind && (*seen == ColumnKind::Number || kind == ColumnKind::Number))
                    kind = ColumnKind::Other;
                kinds.insert(name, kind);
            }
        t = addDaysToDates(t, kinds);
        t = rewriteOperators(t, kinds);
    }
    // Divisors are guarded for every statement, whether or not column kinds were needed.
    t = guardDivisors(t);
    if (!written.isEmpty())
        t = keepStoredTypes(t, written, writtenTable);
    return joinStatementForSqlite(t);
}

} // namespace db::embedded

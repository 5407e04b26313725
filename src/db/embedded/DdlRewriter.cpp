// CREATE, ALTER and DROP of the T-SQL rewriter.
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/DbError.h"

namespace db::embedded {

namespace {

// Reports the token at `at` as the place of the error; past the end it falls back to the last
// token, and with no tokens to an empty text, so callers may pass an index one beyond the
// statement.
[[noreturn]] void syntaxErrorAt(const QVector<Token> &s, int at)
{
    syntaxError(at < s.size() ? s.at(at).text : (s.isEmpty() ? QString() : s.last().text));
}

// Statements that are only checked here, never run by SQLite, must still be well formed:
// a parenthesis without its partner is a syntax error, not an accepted statement.
void requireBalancedParens(const QVector<Token> &s, const QVector<int> &match)
{
    for (int i = 0; i < s.size(); ++i)
        if ((s.at(i).isSymbol("(") || s.at(i).isSymbol(")")) && match.at(i) < 0)
            syntaxErrorAt(s, s.at(i).isSymbol(")") ? i : int(s.size()) - 1);
}

// Decides from the first token of a comma-separated item alone whether the item is a table
// constraint rather than a column; a column whose name is one of these words would be taken for a
// constraint.
bool isTableConstraint(const Token &t)
{
    return t.isWord("CONSTRAINT") || t.isWord("PRIMARY") || t.isWord("UNIQUE") || t.isWord("FOREIGN")
        || t.isWord("CHECK") || t.isWord("INDEX");
}

// One column as columnDef builds it: the name as written, the complete SQLite column text, and
// whether IDENTITY appeared, which rewriteCreate uses to rewrite a later PRIMARY KEY constraint
// and rewriteAlter uses to pick the AddIdentity action.
struct ColumnDef {
    QString name;
    QString sql;
    bool identity = false;
};

// One column of CREATE TABLE or ALTER TABLE ADD, in SQLite's words. Text columns compare
// without regard to case (COLLATE NOCASE), as under SQL Server's default collation.
ColumnDef columnDef(const QVector<Token> &s, int a, int b, const QVector<int> &match)
{
    ColumnDef c;
    if (a >= b || !s.at(a).isName())
        syntaxErrorAt(s, a);
    c.name = s.at(a).name();
    int i = a + 1;
    QString type;
    // A type is read only when the second token is a name other than a constraint word, so "Flag
    // NOT NULL" gets no type and SQLite stores it typeless.
    if (i < b && s.at(i).isName() && !s.at(i).isWord("IDENTITY") && !s.at(i).isWord("NOT") && !s.at(i).isWord("NULL")
        && !s.at(i).isWord("DEFAULT") && !s.at(i).isWord("CONSTRAINT")) {
        type = s.at(i).name();
        ++i;
        if (i < b && s.at(i).isSymbol("(") && match.at(i) > i && match.at(i) < b) {
            // A width is kept as written, e.g. NVARCHAR(50) stays NVARCHAR(50), but NVARCHAR(MAX)
            // becomes plain NVARCHAR; either way i moves past the closing parenthesis.
            if (!s.at(i + 1).isWord("MAX"))
                type += QLatin1Char('(') + joinForSqlite(s, i + 1, match.at(i)) + QLatin1Char(')');
            i = match.at(i) + 1;
        }
    }
    QVector<Token> rest;
    bool primaryKey = false;
    while (i < b) {
        const Token &k = s.at(i);
        if (k.isWord("IDENTITY")) {
            c.identity = true;
            // The seed and increment of IDENTITY(1,1) are skipped by jumping to the closing
            // parenthesis; the ++i at the loop's end then steps past it.
            if (i + 1 < b && s.at(i + 1).isSymbol("(") && match.at(i + 1) > i)
                i = match.at(i + 1);
        } else if (k.isWord("PRIMARY") && i + 1 < b && s.at(i + 1).isWord("KEY")) {
            primaryKey = true;
            ++i;
        } else if (k.isWord("CLUSTERED") || k.isWord("NONCLUSTERED") || k.isWord("ROWGUIDCOL") || k.isWord("SPARSE")) {
        } else if (k.isWord("COLLATE") && i + 1 < b) {
            // The collation name after COLLATE is skipped along with it; text columns get COLLATE
            // NOCASE below instead.
            ++i;
        } else if (k.isWord("NOT") && i + 2 < b && s.at(i + 1).isWord("FOR") && s.at(i + 2).isWord("REPLICATION")) {
            i += 2;
        } else {
            // Whatever is not dropped here (NULL, NOT NULL, DEFAULT ..., CHECK ..., REFERENCES
            // ...) is kept in order and passed through rewriteFunctions, so a default such as
            // GETDATE() is rewritten too.
            rest.append(k);
        }
        ++i;
    }
    QString restSql = joinForSqlite(rewriteFunctions(rest));
    if (c.identity) {
        // An identity column becomes SQLite's integer row key whatever type was written, e.g. "Id
        // INT IDENTITY(1,1) PRIMARY KEY" gives the quoted name plus INTEGER PRIMARY KEY
        // AUTOINCREMENT; the separate PRIMARY KEY flag is not added again.
        c.sql = quoteName(c.name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    } else {
        c.sql = quoteName(c.name);
        if (!type.isEmpty())
            c.sql += QLatin1Char(' ') + type;
        if (kindOfType(type) == ColumnKind::Text)
            c.sql += QStringLiteral(" COLLATE NOCASE");
        if (primaryKey)
            c.sql += QStringLiteral(" PRIMARY KEY");
    }
    if (!restSql.isEmpty())
        c.sql += QLatin1Char(' ') + restSql;
    return c;
}

// PRIMARY KEY / UNIQUE / FOREIGN KEY / CHECK without the storage options SQLite has no use for.
QString tableConstraint(const QVector<Token> &s, int a, int b, const QVector<int> &match, const QString &identity,
                        bool *drop)
{
    QVector<Token> keep;
    *drop = false;
    for (int i = a; i < b; ++i) {
        const Token &k = s.at(i);
        if (k.isWord("CLUSTERED") || k.isWord("NONCLUSTERED"))
            continue;
        // WITH (...) storage options are removed whole by jumping to their closing parenthesis.
        if (k.isWord("WITH") && i + 1 < b && s.at(i + 1).isSymbol("(") && match.at(i + 1) > i) {
            i = match.at(i + 1);
            continue;
        }
        // ON and everything after it in this constraint is dropped, as for the filegroup clause ON
        // [PRIMARY], unless the token kept just before it is DELETE or UPDATE.
        if (k.isWord("ON") && i + 1 < b && keep.size() > 0 && !keep.last().isWord("DELETE") && !keep.last().isWord("UPDATE")) {
            i = b;   // ON [PRIMARY]
            continue;
        }
        keep.append(k);
    }
    // A primary key next to an identity column: SQLite's row key is the identity, so the
    // key on the identity itself is already there, and one on other columns becomes UNIQUE.
    int pk = -1;
    // The loop keeps the last PRIMARY KEY pair found, so pk points at that one.
    for (int i = 0; i + 1 < keep.size(); ++i)
        if (keep.at(i).isWord("PRIMARY") && keep.at(i + 1).isWord("KEY"))
            pk = i;
    if (pk >= 0 && !identity.isEmpty()) {
        const int open = pk + 2;
        if (open + 2 < keep.size() && keep.at(open).isSymbol("(") && keep.at(open + 1).isName()
            && keep.at(open + 1).name().compare(identity, Qt::CaseInsensitive) == 0) {
            int k = open + 2;
            if (keep.at(k).isWord("ASC") || keep.at(k).isWord("DESC"))
                ++k;
            if (k < keep.size() && keep.at(k).isSymbol(")")) {
                *drop = true;
                return QString();
            }
        }
        // PRIMARY KEY (Code) beside an identity Id becomes UNIQUE (Code): the two words are
        // replaced by one, keeping the spacing that stood before PRIMARY.
        keep[pk] = makeWord(QStringLiteral("UNIQUE"), keep.at(pk).pre);
        keep.remove(pk + 1);
    }
    return joinForSqlite(keep);
}

} // namespace

Rewritten TSqlRewriter::rewriteCreate(const Statement &s)
{
    Rewritten out;
    out.ddl = true;
    const QVector<int> match = matchParens(s);
    const int n = int(s.size());
    // Token 0 is CREATE; i walks the optional words after it.
    int i = 1;
    if (i < n && s.at(i).isWord("DATABASE")) {
        if (i + 1 >= n || !s.at(i + 1).isName())
            syntaxErrorAt(s, i + 1);
        requireBalancedParens(s, match);
        out.action = Rewritten::Action::CreateDatabase;
        out.database = s.at(i + 1).name();
        return out;
    }
    if (i < n && s.at(i).isWord("TABLE")) {
        QStringList parts;
        // parseMultipart returns the index after the name it read, so e == 2 means no table name
        // followed TABLE.
        const int e = parseMultipart(s, 2, &parts);
        if (e == 2)
            syntaxErrorAt(s, 2);
        const auto ref = resolveTable(parts, out);
        out.targetSchema = ref.first;
        out.targetTable = ref.second;
        out.targetWritten = ref.second;
        if (e >= n || !s.at(e).isSymbol("(") || match.at(e) < 0)
            syntaxErrorAt(s, e);
        const int close = match.at(e);
        const auto defs = splitTopLevel(s, e + 1, close, match);
        QStringList columns;
        QString identity;
        QVector<QPair<int, int>> constraints;
        // Columns are rewritten first and constraints are held back, so the identity column is
        // known when tableConstraint runs, even if the constraint was written before that column.
        for (const auto &d : defs) {
            if (d.first < d.second && isTableConstraint(s.at(d.first))) {
                constraints.append(d);
                continue;
            }
            const ColumnDef c = columnDef(s, d.first, d.second, match);
            if (c.identity)
                identity = c.name;
            columns.append(c.sql);
        }
        for (const auto &d : std::as_const(constraints)) {
            bool drop = false;
            const QString c = tableConstraint(s, d.first, d.second, match, identity, &drop);
            if (!drop)
                columns.append(c);
        }
        // Without a resolved schema the table is created in SQLite's main schema.
        out.sql.append(QStringLiteral("CREATE TABLE %1 (%2)")
                           .arg(joinForSqlite({makeQuotedName(ref.first.isEmpty() ? QStringLiteral("main") : ref.first, QString()),
                                               makeSymbol(QStringLiteral("."), QString()), makeQuotedName(ref.second, QString())}),
                                columns.join(QStringLiteral(", "))));
        return out;
    }
    bool unique = false;
    if (i < n && s.at(i).isWord("UNIQUE")) {
        unique = true;
        ++i;
    }
    if (i < n && (s.at(i).isWord("CLUSTERED") || s.at(i).isWord("NONCLUSTERED")))
        ++i;
    // UNIQUE and CLUSTERED or NONCLUSTERED are consumed first, so CREATE UNIQUE NONCLUSTERED INDEX
    // ix ON t (...) arrives here with unique set.
    if (i < n && s.at(i).isWord("INDEX")) {
        if (i + 2 >= n || !s.at(i + 1).isName() || !s.at(i + 2).isWord("ON"))
            syntaxErrorAt(s, i + 1);
        const QString index = s.at(i + 1).name();
        QStringList parts;
        const int e = parseMultipart(s, i + 3, &parts);
        if (e == i + 3 || e >= n || !s.at(e).isSymbol("(") || match.at(e) < 0)
            syntaxErrorAt(s, e);
        const auto ref = resolveTable(parts, out);
        out.targetSchema = ref.first;
        out.targetTable = ref.second;
        out.targetWritten = index;
        const QString schema = ref.first.isEmpty() ? QStringLiteral("main") : ref.first;
        // The SQLite index name joins table and index with "|", e.g. ix on Orders becomes
        // Orders|ix, so indexes of the same name on different tables do not collide; rewriteDrop
        // builds the same name. The column list is copied as written.
        out.sql.append(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                           .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(schema),
                                quoteName(ref.second + QLatin1Char('|') + index), quoteName(ref.second),
                                joinForSqlite(s, e + 1, match.at(e))));
        return out;
    }
    if (i < n && s.at(i).isWord("VIEW")) {
        QStringList parts;
        const int e = parseMultipart(s, i + 1, &parts);
        if (e == i + 1 || e >= n || !s.at(e).isWord("AS"))
            syntaxErrorAt(s, e);
        const auto ref = resolveTable(parts, out);
        out.targetWritten = ref.second;
        // The query after AS is rewritten by dml with the same Rewritten, so tables it reads are
        // recorded there.
        const QString body = dml(s.mid(e + 1), out);
        out.sql.append(QStringLiteral("CREATE VIEW %1.%2 AS %3")
                           .arg(quoteName(ref.first.isEmpty() ? QStringLiteral("main") : ref.first),
                                quoteName(ref.second), body));
        out.ddl = true;
        return out;
    }
    // These objects have no embedded form; they raise the needsServerMessage error rather than a
    // syntax error.
    if (i < n && (s.at(i).isWord("PROCEDURE") || s.at(i).isWord("PROC") || s.at(i).isWord("FUNCTION")
                  || s.at(i).isWord("TRIGGER") || s.at(i).isWord("LOGIN") || s.at(i).isWord("USER")))
        throw DbError(needsServerMessage(QStringLiteral("CREATE %1").arg(s.at(i).text.toUpper())));
    // Anything else after CREATE, including an empty statement, is a syntax error at the word that
    // was not understood.
    syntaxErrorAt(s, i);
}

Rewritten TSqlRewriter::rewriteAlter(const Statement &s)
{
    Rewritten out;
    out.ddl = true;
    const QVector<int> match = matchParens(s);
    const int n = int(s.size());
    // Parentheses are checked before any branch, because several branches below return Noop and
    // send nothing to SQLite to check them.
    requireBalancedParens(s, match);
    if (n > 1 && (s.at(1).isWord("DATABASE") || s.at(1).isWord("INDEX"))) {
        out.action = Rewritten::Action::Noop;
        return out;
    }
    if (n < 2 || !s.at(1).isWord("TABLE"))
        throw DbError(needsServerMessage(QStringLiteral("ALTER %1").arg(n > 1 ? s.at(1).text.toUpper() : QString())));
    QStringList parts;
    const int e = parseMultipart(s, 2, &parts);
    if (e == 2 || e >= n)
        syntaxErrorAt(s, e);
    const auto ref = resolveTable(parts, out);
    out.targetSchema = ref.first;
    out.targetTable = ref.second;
    out.targetWritten = ref.second;
    const QString table = QStringLiteral("%1.%2").arg(quoteName(ref.first.isEmpty() ? QStringLiteral("main") : ref.first),
                                                      quoteName(ref.second));
    const Token &verb = s.at(e);
    if (verb.isWord("ADD")) {
        int from = e + 1;
        if (from < n && s.at(from).isWord("COLUMN"))
            ++from;
        if (from >= n)
            syntaxErrorAt(s, from - 1);
        // Each comma-separated item after ADD is handled on its own, so ADD a INT, b INT gives two
        // ALTER TABLE statements.
        for (const auto &d : splitTopLevel(s, from, n, match)) {
            if (d.first < d.second && isTableConstraint(s.at(d.first)))
                continue;   // constraints added later are not enforced here
            const ColumnDef c = columnDef(s, d.first, d.second, match);
            // An identity column produces no SQL; the statement instead carries the AddIdentity
            // action and the column's name, the last one winning if several are given.
            if (c.identity) {
                out.action = Rewritten::Action::AddIdentity;
                out.identityColumn = c.name;
                continue;
            }
            out.sql.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, c.sql));
        }
        return out;
    }
    if (verb.isWord("ALTER")) {
        // ALTER COLUMN name type [NULL | NOT NULL]
        if (e + 1 >= n || !s.at(e + 1).isWord("COLUMN"))
            syntaxErrorAt(s, e + 1);
        if (e + 3 >= n || !s.at(e + 2).isName() || !s.at(e + 3).isName())
            syntaxErrorAt(s, qMin(e + 3, n - 1));
        // A typeless engine keeps any width: only the table and the column must exist.
        const QVector<ColumnInfo> cols = m_ctx.columns(ref.first, ref.second);
        if (cols.isEmpty())
            throw DbError(QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have permissions.")
                              .arg(ref.second));
        const QString column = s.at(e + 2).name();
        bool found = false;
        for (const ColumnInfo &c : cols)
            found = found || c.name.compare(column, Qt::CaseInsensitive) == 0;
        if (!found)
            throw DbError(QStringLiteral("Invalid column name '%1'.").arg(column));
        out.action = Rewritten::Action::Noop;
        return out;
    }
    if (verb.isWord("DROP") && e + 1 < n && s.at(e + 1).isWord("COLUMN")) {
        // Only the first token of each item is used as the column name; empty items are skipped,
        // and each column gets its own ALTER TABLE statement.
        for (const auto &d : splitTopLevel(s, e + 2, n, match))
            if (d.first < d.second)
                out.sql.append(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, quoteName(s.at(d.first).name())));
        return out;
    }
    // DROP CONSTRAINT, NOCHECK, SET (...): storage options without meaning here.
    out.action = Rewritten::Action::Noop;
    return out;
}

Rewritten TSqlRewriter::rewriteDrop(const Statement &s)
{
    Rewritten out;
    out.ddl = true;
    const QVector<int> match = matchParens(s);
    const int n = int(s.size());
    // Fewer than three tokens cannot hold DROP, a kind and a name; the error is reported past the
    // end, which syntaxErrorAt maps to the last token.
    if (n < 3)
        syntaxErrorAt(s, n);
    const Token &what = s.at(1);
    if (what.isWord("DATABASE")) {
        out.action = Rewritten::Action::DropDatabase;
        // The database name is taken from token 2 directly; IF EXISTS is not looked for here.
        out.database = s.at(2).name();
        return out;
    }
    int i = 2;
    bool ifExists = false;
    if (i + 1 < n && s.at(i).isWord("IF") && s.at(i + 1).isWord("EXISTS")) {
        ifExists = true;
        i += 2;
    }
    // IF EXISTS is passed on to SQLite unchanged, so dropping a missing object is not an error
    // there.
    const QString orIgnore = ifExists ? QStringLiteral("IF EXISTS ") : QString();
    if (what.isWord("TABLE") || what.isWord("VIEW")) {
        // Each comma-separated name is dropped in its own statement, and each must be exactly a
        // possibly dotted name; targetWritten ends up holding the last one.
        for (const auto &d : splitTopLevel(s, i, n, match)) {
            QStringList parts;
            if (parseMultipart(s, d.first, &parts) != d.second)
                syntaxErrorAt(s, d.first);
            const auto ref = resolveTable(parts, out);
            out.targetWritten = ref.second;
            out.sql.append(QStringLiteral("DROP %1 %2%3.%4")
                               .arg(what.text.toUpper(), orIgnore,
                                    quoteName(ref.first.isEmpty() ? QStringLiteral("main") : ref.first), quoteName(ref.second)));
        }
        return out;
    }
    if (what.isWord("INDEX")) {
        // DROP INDEX i ON t, or the older DROP INDEX t.i
        for (const auto &d : splitTopLevel(s, i, n, match)) {
            QStringList parts;
            const int e = parseMultipart(s, d.first, &parts);
            QString index;
            QStringList tableParts;
            // Two forms are told apart by what follows the name: "ix ON dbo.T" gives index ix on
            // dbo.T, and "T.ix" gives index ix on T from the last part; a single name with no ON
            // is a syntax error.
            if (e < d.second && s.at(e).isWord("ON") && parts.size() == 1) {
                index = parts.first();
                if (parseMultipart(s, e + 1, &tableParts) != d.second)
                    syntaxErrorAt(s, e + 1);
            } else if (e == d.second && parts.size() >= 2) {
                index = parts.takeLast();
                tableParts = parts;
            } else {
                syntaxErrorAt(s, e);
            }
            const auto ref = resolveTable(tableParts, out);
            out.targetTable = ref.second;
            out.targetWritten = ref.second + QLatin1Char('.') + index;
            // The SQLite name is table|index, the form rewriteCreate gave the index.
            out.sql.append(QStringLiteral("DROP INDEX %1%2.%3")
                               .arg(orIgnore, quoteName(ref.first.isEmpty() ? QStringLiteral("main") : ref.first),
                                    quoteName(ref.second + QLatin1Char('|') + index)));
        }
        return out;
    }
    // DROP of any other kind, such as PROCEDURE, raises the needsServerMessage error.
    throw DbError(needsServerMessage(QStringLiteral("DROP %1").arg(what.text.toUpper())));
}

} // namespace db::embedded

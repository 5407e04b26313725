// The name pass of the T-SQL rewriter: multi-part names, the catalog views and object_id(),
// UPDATE ... FROM, SELECT ... INTO and the locator of an updatable result.
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/DbError.h"

#include <QSet>

namespace db::embedded {

namespace {

// Compares a token's text with an ASCII word, ignoring case.
bool sameWord(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The two schema names, in any case, that mark a catalog view rather than a user table.
bool isCatalogSchema(const QString &s) { return sameWord(s, "sys") || sameWord(s, "INFORMATION_SCHEMA"); }

bool isJoinWord(const Token &t)
{
    return t.isWord("JOIN") || t.isWord("INNER") || t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("FULL")
        || t.isWord("CROSS") || t.isWord("OUTER");
}

// Keywords that close a FROM list at the current parenthesis depth; after them, a comma no longer
// separates tables.
bool endsFromList(const Token &k)
{
    static const KeywordSet words = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "SET", "VALUES",
                                     "LIMIT", "EXCEPT", "INTERSECT", "OPTION", "SELECT"};
    return words.contains(k);
}

// A name sits where a table is named when it comes straight after FROM, JOIN, INTO, UPDATE or
// TABLE. It also does after INSERT or DELETE with INTO or FROM left out (as in "DELETE T"), or
// after a comma inside a FROM list. Index 0 never qualifies.
bool isTablePosition(const QVector<Token> &t, int i, bool inFromList)
{
    if (i == 0)
        return false;
    const Token &p = t.at(i - 1);
    if (p.isWord("FROM") || p.isWord("JOIN") || p.isWord("INTO") || p.isWord("UPDATE") || p.isWord("TABLE"))
        return true;
    if ((p.isWord("INSERT") || p.isWord("DELETE")) && !t.at(i).isWord("INTO") && !t.at(i).isWord("FROM"))
        return true;
    return p.isSymbol(",") && inFromList;
}

// Emits quoted schema, a dot and quoted table, or only the quoted table when the schema is empty.
// The first token carries the original leading whitespace pre.
QVector<Token> qualified(const QString &schema, const QString &table, const QString &pre)
{
    QVector<Token> out;
    if (!schema.isEmpty()) {
        out.append(makeQuotedName(schema, pre));
        out.append(makeSymbol(QStringLiteral("."), QString()));
        out.append(makeQuotedName(table, QString()));
    } else {
        out.append(makeQuotedName(table, pre));
    }
    return out;
}

} // namespace

// Replaces a sys.X or INFORMATION_SCHEMA.X reference with a parenthesized subquery over that
// schema's sqlite_master, with an empty schema meaning main. The view name is matched in lower
// case. With sys true it serves objects, tables, views, columns and indexes; otherwise only
// TABLES, VIEWS and COLUMNS. In the indexes view, the part of an index name after '|' becomes its
// name, and the whole name is used when there is no '|'.
Token TSqlRewriter::catalogSource(const QString &schemaIn, bool sys, const QString &view, const QString &written)
{
    const QString schema = schemaIn.isEmpty() ? QStringLiteral("main") : schemaIn;
    const QString v = view.toLower();
    // The catalog views of SQL Server answered from the attached file's own schema table.
    // object_id is the row number of the table in sqlite_master, stable while the table lives.
    static const QString userObject = QStringLiteral("substr(%1.name, 1, 7) <> 'sqlite_'");
    QString sql;
    // VIEWS lists only views, while TABLES lists tables and views, told apart by TABLE_TYPE. The
    // catalog column is the schema name as a literal, and the schema column is always 'dbo'.
    if (!sys && (v == QLatin1String("tables") || v == QLatin1String("views"))) {
        sql = QStringLiteral("(SELECT %1 AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, m.name COLLATE NOCASE AS TABLE_NAME, "
                             "CASE m.type WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE "
                             "FROM %2.sqlite_master m WHERE m.type IN (%3) AND %4)")
                  .arg(quoteString(schema), quoteName(schema),
                       v == QLatin1String("views") ? QStringLiteral("'view'") : QStringLiteral("'table','view'"),
                       userObject.arg(QStringLiteral("m")));
    } else if (!sys && v == QLatin1String("columns")) {
        sql = QStringLiteral("(SELECT %1 AS TABLE_CATALOG, 'dbo' AS TABLE_SCHEMA, m.name COLLATE NOCASE AS TABLE_NAME, "
                             "p.name COLLATE NOCASE AS COLUMN_NAME, p.cid + 1 AS ORDINAL_POSITION, p.dflt_value AS COLUMN_DEFAULT, "
                             "CASE WHEN p.\"notnull\" THEN 'NO' ELSE 'YES' END AS IS_NULLABLE, "
                             "norvix_basetype(p.type) COLLATE NOCASE AS DATA_TYPE, norvix_typelength(p.type) AS CHARACTER_MAXIMUM_LENGTH "
                             "FROM %2.sqlite_master m JOIN pragma_table_info(m.name, %1) p "
                             "WHERE m.type IN ('table','view') AND %3)")
                  .arg(quoteString(schema), quoteName(schema), userObject.arg(QStringLiteral("m")));
    } else if (sys && (v == QLatin1String("objects") || v == QLatin1String("tables") || v == QLatin1String("views"))) {
        // objects covers tables and views, tables only 'table', and views only 'view'.
        const QString types = v == QLatin1String("objects") ? QStringLiteral("'table','view'")
                            : v == QLatin1String("tables") ? QStringLiteral("'table'") : QStringLiteral("'view'");
        sql = QStringLiteral("(SELECT m.rowid AS object_id, m.name COLLATE NOCASE AS name, 1 AS schema_id, "
                             "CASE m.type WHEN 'view' THEN 'V' ELSE 'U' END AS type, "
                             "CASE m.type WHEN 'view' THEN 'VIEW' ELSE 'USER_TABLE' END AS type_desc "
                             "FROM %1.sqlite_master m WHERE m.type IN (%2) AND %3)")
                  .arg(quoteName(schema), types, userObject.arg(QStringLiteral("m")));
    } else if (sys && v == QLatin1String("columns")) {
        // A column counts as an identity when it is primary key column 1 and declared INTEGER,
        // matching how IDENTITY columns are stored.
        sql = QStringLiteral("(SELECT m.rowid AS object_id, p.name COLLATE NOCASE AS name, p.cid + 1 AS column_id, "
                             "CASE WHEN p.\"notnull\" THEN 0 ELSE 1 END AS is_nullable, "
                             "CASE WHEN p.pk = 1 AND upper(p.type) = 'INTEGER' THEN 1 ELSE 0 END AS is_identity, "
                             "norvix_basetype(p.type) AS type_name "
                             "FROM %1.sqlite_master m JOIN pragma_table_info(m.name, %2) p "
                             "WHERE m.type IN ('table','view') AND %3)")
                  .arg(quoteName(schema), quoteString(schema), userObject.arg(QStringLiteral("m")));
    } else if (sys && v == QLatin1String("indexes")) {
        // Index files are named "table|index" so that, as on SQL Server, two tables may each
        // have an index of the same name; the heap row stands for the table itself. Only
        // indexes made by CREATE INDEX are listed, so none of them backs a constraint.
        sql = QStringLiteral("(SELECT m.rowid AS object_id, CAST(NULL AS TEXT) COLLATE NOCASE AS name, 0 AS index_id, 0 AS type, "
                             "'HEAP' AS type_desc, 0 AS is_unique, 0 AS is_primary_key, 0 AS is_unique_constraint "
                             "FROM %1.sqlite_master m "
                             "WHERE m.type = 'table' AND %2 "
                             "UNION ALL SELECT t.rowid, substr(i.name, instr(i.name, '|') + 1) COLLATE NOCASE, i.rowid, 2, "
                             "'NONCLUSTERED', CASE WHEN upper(i.sql) LIKE 'CREATE UNIQUE%%' THEN 1 ELSE 0 END, 0, 0 "
                             "FROM %1.sqlite_master i JOIN %1.sqlite_master t ON t.type = 'table' "
                             "AND t.name = i.tbl_name WHERE i.type = 'index' AND i.sql IS NOT NULL)")
                  .arg(quoteName(schema), userObject.arg(QStringLiteral("m")));
    } else {
        // Any other name, such as sys.foo or INFORMATION_SCHEMA.ROUTINES, is refused using the
        // name as the statement wrote it.
        throw DbError(QStringLiteral("Invalid object name '%1'.").arg(written));
    }
    // The whole subquery goes out as one symbol token, in place of the multi-part name.
    return makeSymbol(sql);
}

// Turns OBJECT_ID(...) into a subquery that returns the sqlite_master rowid of the named table or
// view, matched without regard to case. open and close are the indices of the call's parentheses.
Token TSqlRewriter::objectIdCall(const QVector<Token> &t, int open, int close, Rewritten &out)
{
    const QString lookup = QStringLiteral("(SELECT rowid FROM %1.sqlite_master WHERE type IN ('table','view') "
                                          "AND name = %2 COLLATE NOCASE)");
    // With no current database, main is used.
    const QString def = m_ctx.defaultSchema().isEmpty() ? QStringLiteral("main") : m_ctx.defaultSchema();
    // A lone string argument is read while rewriting: its text is tokenized and parsed as a
    // multi-part name. 'otherdb.dbo.T' looks T up in the attached otherdb. 'dbo.T' and 'T' look it
    // up in the default database, since only three or more parts name a database.
    if (close == open + 2 && t.at(open + 1).kind == TokKind::String) {
        QStringList parts;
        try {
            const QVector<Token> inner = tokenize(t.at(open + 1).stringValue());
            // Text that is not exactly one multi-part name, such as 'T extra', gives NULL.
            if (parseMultipart(inner, 0, &parts) != inner.size() || parts.isEmpty())
                return makeWord(QStringLiteral("NULL"));
            QString schema = def;
            if (parts.size() >= 3 && !parts.first().isEmpty())
                schema = m_ctx.attach(parts.first());
            // Each database other than main that the statement reaches is recorded once in
            // out.schemas.
            if (!out.schemas.contains(schema) && schema != QLatin1String("main"))
                out.schemas.append(schema);
            return makeSymbol(lookup.arg(quoteName(schema), quoteString(parts.last())));
        } catch (const DbError &) {
            // object_id() of what cannot exist is NULL, as on the server
            return makeWord(QStringLiteral("NULL"));
        }
    }
    // Any other argument, such as a variable or an expression, is looked up when the query runs,
    // in the default database only. Its SQLite text is wrapped in parentheses and not split into
    // parts.
    return makeSymbol(lookup.arg(quoteName(def), QLatin1Char('(') + joinForSqlite(t, open + 1, close) + QLatin1Char(')')));
}

// Walks the tokens once, copying them to o, and along the way rewrites OBJECT_ID and
// SCOPE_IDENTITY calls, the @@ variables, catalog views and table names. It keeps a flag for each
// parenthesis depth telling whether that depth is inside a FROM list. Each resolved table is
// appended to m_tables.
QVector<Token> TSqlRewriter::resolveNames(const QVector<Token> &t, Rewritten &out)
{
    // match gives each parenthesis the index of its partner; a value above the index marks an
    // opening parenthesis that has a closing one.
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    // The queries WITH names are read as tables by the statement, not looked up in a database.
    QSet<QString> named;
    // Collects the names of common table expressions. Each name's column list and AS (...) body
    // are skipped as whole spans, until a comma starts the next name or a statement keyword ends
    // the list. "WITH a AS (...), b AS (...) SELECT" collects {a, b}, and those names are later
    // left unqualified in table positions.
    if (n > 1 && t.first().isWord("WITH")) {
        for (int i = 1; i < n && t.at(i).isName() && !isReserved(t.at(i));) {
            named.insert(t.at(i).name().toLower());
            int j = i + 1;
            while (j < n && !(t.at(j).isSymbol(",") || t.at(j).isWord("SELECT") || t.at(j).isWord("INSERT")
                              || t.at(j).isWord("UPDATE") || t.at(j).isWord("DELETE")))
                j = t.at(j).isSymbol("(") && match.at(j) > j ? match.at(j) + 1 : j + 1;
            if (j >= n || !t.at(j).isSymbol(","))
                break;
            i = j + 1;
        }
    }
    QVector<Token> o;
    o.reserve(n + 8);
    // A stack with the statement's own flag at the bottom. An unbalanced ")" never pops that
    // bottom entry.
    QVector<bool> fromList(1, false);
    for (int i = 0; i < n;) {
        const Token &k = t.at(i);
        if (k.isSymbol("(")) {
            fromList.append(false);
        } else if (k.isSymbol(")")) {
            if (fromList.size() > 1)
                fromList.removeLast();
        } else if (k.isWord("FROM")) {
            fromList.last() = true;
        } else if (endsFromList(k)) {
            fromList.last() = false;
        }
        // True when the next token opens a parenthesis that has a closing partner.
        const bool call = i + 1 < n && t.at(i + 1).isSymbol("(") && match.at(i + 1) > i;
        if (call && k.isWord("OBJECT_ID")) {
            // The whole span through the closing parenthesis becomes one token that keeps the
            // leading whitespace of OBJECT_ID.
            Token id = objectIdCall(t, i + 1, match.at(i + 1), out);
            id.pre = k.pre;
            o.append(id);
            i = match.at(i + 1) + 1;
            continue;
        }
        // Only the empty call SCOPE_IDENTITY() is rewritten; its three tokens are consumed.
        if (call && k.isWord("SCOPE_IDENTITY") && match.at(i + 1) == i + 2) {
            o.append(makeWord(QStringLiteral("last_insert_rowid()"), k.pre));
            i += 3;
            continue;
        }
        if (k.kind == TokKind::Variable && k.text.compare(QLatin1String("@@IDENTITY"), Qt::CaseInsensitive) == 0) {
            o.append(makeWord(QStringLiteral("last_insert_rowid()"), k.pre));
            ++i;
            continue;
        }
        if (k.kind == TokKind::Variable && k.text.compare(QLatin1String("@@ROWCOUNT"), Qt::CaseInsensitive) == 0) {
            o.append(makeWord(QStringLiteral("norvix_rowcount()"), k.pre));
            ++i;
            continue;
        }
        // An error ends the batch here, so a statement that reads @@ERROR follows a success.
        if (k.kind == TokKind::Variable && k.text.compare(QLatin1String("@@ERROR"), Qt::CaseInsensitive) == 0) {
            o.append(makeWord(QStringLiteral("0"), k.pre));
            ++i;
            continue;
        }
        // SQLite would read any other as a parameter nobody set, and answer NULL.
        if (k.kind == TokKind::Variable) {
            // Any other @@ name gets the message from needsServerMessage, and a plain @name is
            // error 137.
            if (k.text.startsWith(QLatin1String("@@")))
                throw DbError(needsServerMessage(k.text.toUpper()));
            throw DbError(QStringLiteral("Must declare the scalar variable \"%1\".").arg(k.text), 137);
        }
        // A name straight after a dot is never taken as the start of a multi-part name.
        const bool afterDot = i > 0 && t.at(i - 1).isSymbol(".");
        if (k.isName() && !isReserved(k) && !afterDot) {
            QStringList parts;
            // e is the index just past the multi-part name, and parts holds its pieces. A piece
            // can be empty, as the checks on parts.first() below allow.
            const int e = parseMultipart(t, i, &parts);
            const bool tablePos = isTablePosition(t, i, fromList.last());
            // A one-part name followed by "(" is a function call and left as it is, unless it is
            // in a table position, as in "INSERT INTO T (a, b)".
            const bool isCall = e < n && t.at(e).isSymbol("(") && parts.size() == 1 && !tablePos;
            if (!isCall && e > i) {
                const int np = int(parts.size());
                // A catalog reference has sys or INFORMATION_SCHEMA as its next-to-last part, as
                // in sys.tables or db.sys.tables. With three parts the first part names the
                // database to attach; otherwise the default database is used.
                const bool catalog = np >= 2 && np <= 3 && isCatalogSchema(parts.at(np - 2));
                if (catalog) {
                    const QString schema = np == 3 && !parts.first().isEmpty() ? m_ctx.attach(parts.first())
                                                                               : m_ctx.defaultSchema();
                    // An empty default schema stands for main and is not recorded.
                    if (!schema.isEmpty() && !out.schemas.contains(schema))
                        out.schemas.append(schema);
                    Token src = catalogSource(schema, sameWord(parts.at(np - 2), "sys"), parts.last(),
                                              parts.join(QLatin1Char('.')));
                    src.pre = k.pre;
                    o.append(src);
                } else if (np == 3 || (np == 2 && sameWord(parts.first(), "dbo"))
                           || (np == 1 && tablePos && !named.contains(parts.first().toLower()))) {
                    // Three-part names, dbo.X, and one-part names in a table position that are not
                    // WITH names all go to resolveTable. The pair it returns is recorded and
                    // written back as quoted tokens.
                    const auto ref = resolveTable(parts, out);
                    m_tables.append(ref);
                    o += qualified(ref.first, ref.second, k.pre);
                } else {
                    // Any other name, such as o.Id where o is an alias, is copied token by token.
                    for (int j = i; j < e; ++j)
                        o.append(t.at(j));
                }
                i = e;
                continue;
            }
        }
        o.append(k);
        ++i;
    }
    return o;
}

// For a plain SELECT over one base table, adds that table's rowid as a last select item named
// __norvix_rowid, placed just before FROM. It then marks the result updatable with its target. The
// table must follow FROM as quoted tokens, the form the name pass writes; any other shape comes
// back unchanged.
QVector<Token> TSqlRewriter::addLocator(const QVector<Token> &t, Rewritten &out)
{
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    // Needs at least four tokens, a leading SELECT and no DISTINCT.
    if (n < 4 || !t.first().isWord("SELECT") || t.at(1).isWord("DISTINCT"))
        return t;
    int from = -1;
    // Parenthesized spans are skipped, so a FROM inside a subquery in the select list is not
    // taken.
    for (int i = 1; i < n; ++i) {
        if (t.at(i).isSymbol("(") && match.at(i) > i)
            i = match.at(i);
        else if (t.at(i).isWord("FROM")) {
            from = i;
            break;
        }
    }
    if (from < 0 || from + 1 >= n)
        return t;
    int j = from + 1;
    QString schema, table;
    if (j + 2 < n && t.at(j).kind == TokKind::Quoted && t.at(j + 1).isSymbol(".") && t.at(j + 2).kind == TokKind::Quoted) {
        schema = t.at(j).name();
        table = t.at(j + 2).name();
        j += 3;
    } else if (t.at(j).kind == TokKind::Quoted) {
        table = t.at(j).name();
        j += 1;
    } else {
        return t;
    }
    QString alias;
    // The alias comes from "AS x" or from a bare non-reserved name, and it qualifies the rowid.
    // "FROM T t" adds t.rowid; with no alias the table name is used.
    if (j + 1 < n && t.at(j).isWord("AS") && t.at(j + 1).isName()) {
        alias = t.at(j + 1).name();
    } else if (j < n && t.at(j).isName() && !isReserved(t.at(j))) {
        alias = t.at(j).name();
    }
    // Only a result of one base table can be written back row by row.
    for (int i = j; i < n; ++i) {
        const Token &k = t.at(i);
        if (k.isSymbol("(") && match.at(i) > i)
            i = match.at(i);
        else if (k.isSymbol(",") || isJoinWord(k) || k.isWord("GROUP") || k.isWord("UNION") || k.isWord("HAVING"))
            return t;
    }
    // Inserting just before FROM makes the locator the last result column.
    QVector<Token> o = t.mid(0, from);
    o += {makeSymbol(QStringLiteral(","), QString()), makeQuotedName(alias.isEmpty() ? table : alias),
          makeSymbol(QStringLiteral("."), QString()), makeWord(QStringLiteral("rowid"), QString()),
          makeWord(QStringLiteral("AS")), makeQuotedName(QStringLiteral("__norvix_rowid"))};
    o += t.mid(from);
    out.updatable = true;
    out.targetSchema = schema;
    out.targetTable = table;
    return o;
}

// Rewrites "UPDATE x SET ... FROM a JOIN b ON ... WHERE ..." so that the FROM item named by x
// becomes the updated table. The other items stay in FROM, and every ON condition is moved into
// WHERE. x may be an alias or a table name. With no top-level FROM after SET, or any part not
// understood, the tokens come back unchanged.
QVector<Token> TSqlRewriter::rewriteUpdateFrom(const QVector<Token> &t)
{
    const QVector<int> match = matchParens(t);
    const int n = int(t.size());
    // Finds a keyword at the top level from the given index by skipping whole parenthesized spans;
    // it returns -1 when the keyword is absent.
    auto findTop = [&](int from, const char *kw) {
        for (int i = from; i < n; ++i) {
            if (t.at(i).isSymbol("(") && match.at(i) > i)
                i = match.at(i);
            else if (t.at(i).isWord(kw))
                return i;
        }
        return -1;
    };
    const int setAt = findTop(1, "SET");
    const int fromAt = setAt < 0 ? -1 : findTop(setAt + 1, "FROM");
    if (fromAt < 0)
        return t;
    const int whereAt = findTop(fromAt + 1, "WHERE");
    const int end = whereAt < 0 ? n : whereAt;
    QStringList targetParts;
    // The name after UPDATE must run exactly up to SET; its last part is the key matched against
    // the FROM items.
    if (parseMultipart(t, 1, &targetParts) != setAt || targetParts.isEmpty())
        return t;
    const QString key = targetParts.last();

    // Token positions of one FROM item. joinStart is its comma or first join word, and
    // nameStart..nameEnd is the table name. headEnd falls after the alias and hints, onStart is
    // the first ON token or -1, and itemEnd is where the next item starts.
    struct Item { int joinStart, nameStart, nameEnd, headEnd, onStart, itemEnd; QString alias, table; };
    QVector<Item> items;
    int i = fromAt + 1;
    // Finds the next top-level join word or comma before end, which is where an ON condition
    // stops.
    auto nextItemStart = [&](int from) {
        for (int k = from; k < end; ++k) {
            if (t.at(k).isSymbol("(") && match.at(k) > k)
                k = match.at(k);
            else if (isJoinWord(t.at(k)) || t.at(k).isSymbol(","))
                return k;
        }
        return end;
    };
    while (i < end) {
        Item it{};
        it.joinStart = i;
        if (t.at(i).isSymbol(","))
            ++i;
        while (i < end && isJoinWord(t.at(i)))
            ++i;
        QStringList parts;
        it.nameStart = i;
        const int e = parseMultipart(t, i, &parts);
        // An item that is not a name, such as a derived table, leaves the statement unchanged.
        if (e == i)
            return t;
        it.nameEnd = e;
        it.table = parts.last();
        i = e;
        if (i + 1 < end && t.at(i).isWord("AS") && t.at(i + 1).isName()) {
            it.alias = t.at(i + 1).name();
            i += 2;
        } else if (i < end && t.at(i).isName() && !isReserved(t.at(i)) && !isJoinWord(t.at(i))) {
            it.alias = t.at(i).name();
            ++i;
        }
        // A WITH (...) hint list is skipped and stays in the item's head.
        if (i + 1 < end && t.at(i).isWord("WITH") && t.at(i + 1).isSymbol("(") && match.at(i + 1) > i)
            i = match.at(i + 1) + 1;
        it.headEnd = i;
        it.onStart = -1;
        if (i < end && t.at(i).isWord("ON")) {
            it.onStart = i + 1;
            i = nextItemStart(i + 1);
        }
        // An item followed by anything but ON, a join word or a comma leaves the statement
        // unchanged.
        if (i == it.headEnd && i < end && !isJoinWord(t.at(i)) && !t.at(i).isSymbol(","))
            return t;
        it.itemEnd = i;
        items.append(it);
    }
    // A match on an alias wins; only then does an unaliased item with the same table name count.
    // "UPDATE o ... FROM Orders o JOIN Lines l ON ..." targets item 0.
    int target = -1;
    for (int k = 0; k < items.size() && target < 0; ++k)
        if (items.at(k).alias.compare(key, Qt::CaseInsensitive) == 0)
            target = k;
    for (int k = 0; k < items.size() && target < 0; ++k)
        if (items.at(k).alias.isEmpty() && items.at(k).table.compare(key, Qt::CaseInsensitive) == 0)
            target = k;
    if (target < 0)
        return t;

    QVector<Token> o;
    const Item &tg = items.at(target);
    // UPDATE is followed by the target's name as the FROM list wrote it, and UPDATE loses its
    // leading whitespace.
    o.append(t.first());
    o += t.mid(tg.nameStart, tg.nameEnd - tg.nameStart);
    o.first().pre.clear();
    if (!tg.alias.isEmpty()) {
        o.append(makeWord(QStringLiteral("AS")));
        o.append(makeQuotedName(tg.alias));
    }
    o.append(t.at(setAt));
    // SQLite names the assigned columns without a table qualifier.
    for (const auto &a : splitTopLevel(t, setAt + 1, fromAt, match)) {
        int s = a.first;
        if (a.second - s >= 4 && t.at(s).isName() && t.at(s + 1).isSymbol(".") && t.at(s + 2).isName())
            s += 2;
        if (a.first != setAt + 1)
            o.append(makeSymbol(QStringLiteral(","), QString()));
        QVector<Token> part = t.mid(s, a.second - s);
        // A leading space keeps the first token from running into the comma or SET before it.
        if (!part.isEmpty() && part.first().pre.isEmpty())
            part.first().pre = QStringLiteral(" ");
        o += part;
    }
    QVector<QVector<Token>> conditions;
    // The target's own ON condition, if it has one, moves into WHERE.
    if (tg.onStart > 0)
        conditions.append(t.mid(tg.onStart, tg.itemEnd - tg.onStart));
    bool firstOther = true;
    for (int k = 0; k < items.size(); ++k) {
        if (k == target)
            continue;
        const Item &it = items.at(k);
        // The first non-target item becomes the FROM table, keeping its alias and hints but losing
        // its join words, and its ON condition moves to WHERE. Later items are copied whole, with
        // their join words and ON.
        if (firstOther) {
            o.append(makeWord(QStringLiteral("FROM")));
            o += t.mid(it.nameStart, it.headEnd - it.nameStart);
            if (it.onStart > 0)
                conditions.append(t.mid(it.onStart, it.itemEnd - it.onStart));
            firstOther = false;
        } else {
            o += t.mid(it.joinStart, it.itemEnd - it.joinStart);
        }
    }
    // The original WHERE comes last, and each condition is wrapped in parentheses. An ON condition
    // a.id = b.id with WHERE b.x > 0 gives WHERE (a.id = b.id) AND (b.x > 0).
    if (whereAt >= 0)
        conditions.append(t.mid(whereAt + 1, n - whereAt - 1));
    for (int k = 0; k < conditions.size(); ++k) {
        o.append(makeWord(k == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND")));
        o.append(makeSymbol(QStringLiteral("(")));
        o += conditions.at(k);
        o.append(makeSymbol(QStringLiteral(")")));
    }
    return o;
}

// Splits SELECT ... INTO name ... into a target, resolved by resolveTable, and the SELECT without
// its INTO clause. That SELECT then goes through dml as the only sql entry. "SELECT a INTO T FROM
// S" targets T and runs "SELECT a FROM S". intoAt is the index of INTO; with no name after it,
// syntaxError gets the INTO text.
Rewritten TSqlRewriter::rewriteSelectInto(const Statement &s, int intoAt)
{
    Rewritten out;
    QStringList parts;
    const int e = parseMultipart(s, intoAt + 1, &parts);
    if (e == intoAt + 1)
        syntaxError(s.at(intoAt).text);
    out.action = Rewritten::Action::SelectInto;
    out.ddl = true;
    const auto ref = resolveTable(parts, out);
    out.targetSchema = ref.first;
    out.targetTable = ref.second;
    out.targetWritten = ref.second;
    QVector<Token> sel = s.mid(0, intoAt);
    sel += s.mid(e);
    out.sql.append(dml(sel, out));
    return out;
}

} // namespace db::embedded

#include "db/embedded/Engine.h"
#include "db/embedded/AttachManager.h"
#include "db/embedded/BatchKey.h"
#include "db/embedded/ErrorText.h"
#include "db/embedded/SqlFunctions.h"
#include "db/embedded/StaleJournals.h"
#include "db/embedded/StoredTypes.h"
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/embedded/ValueConversion.h"
#include "db/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace db::embedded {

namespace {

bool isSystemDatabase(const QString &name)
{
    return name.isEmpty() || name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("model"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0;
}

QString qualified(const QString &schema, const QString &table)
{
    return quoteName(schema.isEmpty() ? QStringLiteral("main") : schema) + QLatin1Char('.') + quoteName(table);
}

// Statements that can only fail on this engine are found before anything in the batch runs.
// Statements that fail before the batch runs on the server (it compiles the whole batch
// first): rewriting them up front throws before any statement has had an effect.
bool failsBeforeTheBatch(const Statement &s)
{
    const Token &f = s.first();
    if (f.isWord("EXEC") || f.isWord("EXECUTE") || f.isWord("DECLARE") || f.isWord("GO"))
        return true;
    for (const Token &t : s)
        if (t.isName() && t.name().compare(QLatin1String("msdb"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A long script runs once; keeping its text, rewrite or prepared statement would only crowd
// out the statements that repeat, and hold memory many times its size.
constexpr qsizetype kCachedTextLimit = 64 * 1024;

[[noreturn]] void tooLarge(const char *what, qint64 has, qint64 limit)
{
    throw DbError(QStringLiteral("The statement has %1 %2, more than the embedded engine can take (at most %3); "
                                 "split it into smaller statements.")
                      .arg(has)
                      .arg(QLatin1String(what))
                      .arg(limit));
}

void rowCountFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int64(ctx, static_cast<const Engine *>(sqlite3_user_data(ctx))->rowCount());
}

} // namespace

PreparedStatement::~PreparedStatement()
{
    if (stmt)
        sqlite3_finalize(stmt);
}

Engine::Engine() = default;

Engine::~Engine() { close(); }

void Engine::open(const QString &folder, const QString &database)
{
    close();
    if (folder.trimmed().isEmpty())
        throw DbError(QStringLiteral("The embedded engine needs a folder: Server=embedded:<folder>."));
    // A folder that is not there is a server that does not exist: making it would turn a
    // mistyped name into a new, empty site. Only the demo and the sample hospital make one.
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("Cannot open the embedded database folder '%1': the folder does not exist.")
                          .arg(QDir::toNativeSeparators(folder)));
    auto users = std::make_unique<FolderUsers>(folder);
    // The main file holds nothing; it is a named file so that a commit across several
    // attached databases goes through SQLite's super-journal and stays atomic.
    const QByteArray mainFile = QDir(folder).filePath(QStringLiteral(".norvix-main.sqlite")).toUtf8();
    sqlite3 *db = nullptr;
    // The engine's own caches are not shared between threads, so neither is its connection:
    // SQLite's lock around every call on it would guard nothing.
    if (sqlite3_open_v2(mainFile.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        throw DbError(QStringLiteral("Cannot open the embedded database folder '%1': %2").arg(folder, msg));
    }
    m_db = db;
    m_users = std::move(users);
    m_folder = folder;
    // A bracketed name is an identifier; SQLite's fallback of reading an unknown quoted
    // identifier as a text literal would turn a misspelt column into a constant instead
    // of "Invalid column name".
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    registerFunctions(m_db);
    registerStoredTypeFunctions(m_db);
    sqlite3_create_function_v2(m_db, "norvix_rowcount", 0, SQLITE_UTF8, this, &rowCountFunction, nullptr, nullptr, nullptr);
    sqlite3_progress_handler(m_db, 1000, &Engine::progress, this);
    // A second program holding a lock (a headless job) is waited for, not failed at once.
    sqlite3_busy_handler(m_db, &Engine::busy, this);
    m_attach = std::make_unique<AttachManager>(m_db, folder, [this] {
        m_statements.clear();
        m_columns.clear();
    });
    try {
        exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        if (!isSystemDatabase(database) && !m_attach->exists(database))
            throw DbError(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(database));
        setDefaultDatabase(database);
    } catch (...) {
        close();
        throw;
    }
}

void Engine::close()
{
    m_batches.clear();
    m_texts.clear();
    m_statements.clear();
    m_columns.clear();
    m_attach.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_users.reset();
    m_tranCount = 0;
    m_noCount = false;
    m_rowCount = 0;
    m_defaultSchema.clear();
    m_defaultWritten.clear();
}

int Engine::progress(void *self)
{
    auto *e = static_cast<Engine *>(self);
    return e->m_deadline && std::chrono::steady_clock::now() > *e->m_deadline ? 1 : 0;
}

void Engine::setCommandTimeout(int seconds)
{
    m_timeoutSeconds = qMax(0, seconds);   // read by the busy handler at each wait
}

int Engine::busy(void *self, int attempt)
{
    auto *e = static_cast<Engine *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        e->m_busySince = now;
    const auto limit = std::chrono::seconds(e->m_timeoutSeconds > 0 ? e->m_timeoutSeconds : 60);
    if (now - e->m_busySince >= limit)
        return 0;
    // Another program's write transactions are short: polling every few milliseconds lets a
    // waiting writer in between two of them, where SQLite's own back-off (up to 100 ms a
    // sleep) would sleep through several and starve it.
    sqlite3_sleep(attempt < 20 ? 1 : 4);
    return 1;
}

void Engine::setDefaultDatabase(const QString &name)
{
    if (!m_db)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (isSystemDatabase(name)) {
        m_defaultSchema.clear();
    } else {
        m_defaultSchema = m_attach->attach(name);
        m_attach->unpinAll();
    }
    m_defaultWritten = name;
}

QString Engine::attach(const QString &databaseAsWritten)
{
    if (isSystemDatabase(databaseAsWritten))
        return QStringLiteral("main");
    return m_attach->attach(databaseAsWritten);
}

void Engine::exec(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw serverError(msg, sql, nullptr);
    }
}

void Engine::control(const QString &sql)
{
    // Transaction and savepoint statements run for every row the programs write: kept
    // prepared, as the statements they wrap are.
    const auto ps = prepare(sql, nullptr);
    const int rc = sqlite3_step(ps->stmt);
    sqlite3_reset(ps->stmt);
    if (rc != SQLITE_DONE)
        throw serverError(QString::fromUtf8(sqlite3_errmsg(m_db)), sql, nullptr);
}

void Engine::schemaChanged()
{
    m_batches.clear();
    m_texts.clear();
    m_columns.clear();
}

QVector<ColumnInfo> Engine::columns(const QString &schemaIn, const QString &table)
{
    const QString schema = schemaIn.isEmpty() ? QStringLiteral("main") : schemaIn;
    const QString key = schema + QLatin1Char('.') + table.toLower();
    auto it = m_columns.constFind(key);
    if (it != m_columns.cend())
        return it.value();
    QVector<ColumnInfo> cols;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)", -1, &st,
                           nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8(), s = schema.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnInfo c;
            c.name = readColumn(st, 0, ReadAs::Text).toString();
            c.type = readColumn(st, 1, ReadAs::Text).toString();
            c.notNull = sqlite3_column_int(st, 2) != 0;
            c.defaultValue = readColumn(st, 3, ReadAs::Text).toString();
            c.primaryKey = sqlite3_column_int(st, 4) != 0;
            cols.append(c);
        }
    }
    sqlite3_finalize(st);
    m_columns.insert(key, cols);
    return cols;
}

QString Engine::valuePlaceholder(const QString &qualifiedTable, const QString &column)
{
    const QVector<Token> t = tokenize(qualifiedTable);
    if (t.size() != 3 || !t.at(0).isName() || !t.at(2).isName())
        return QStringLiteral("?");
    const QString schema = t.at(0).name(), table = t.at(2).name();
    for (const ColumnInfo &c : columns(schema, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0) {
            const StoredType type = storedTypeOf(c.type);
            if (type.kind == StoredType::None)
                break;
            return storeCall(type, QStringLiteral("?"), schema + QStringLiteral(".dbo.") + table, c.name);
        }
    return QStringLiteral("?");
}

bool Engine::tableExists(const QString &schema, const QString &table)
{
    return !columns(schema, table).isEmpty();
}

std::shared_ptr<PreparedStatement> Engine::prepare(const QString &sql, const Rewritten *r)
{
    if (auto cached = m_statements.get(sql))
        return cached;
    auto ps = std::make_shared<PreparedStatement>();
    QByteArray utf8 = sql.toUtf8();
    // The conversion leaves room for three bytes a character; a long statement would hold that
    // through the whole of SQLite's compilation.
    utf8.squeeze();
    const int maxLength = sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, -1);
    if (utf8.size() > maxLength)
        tooLarge("bytes", utf8.size(), maxLength);
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &ps->stmt, &tail) != SQLITE_OK)
        throw serverError(QString::fromUtf8(sqlite3_errmsg(m_db)), sql, r);
    if (tail && QByteArray(tail).trimmed().size() > 0)
        throw DbError(QStringLiteral("Incorrect syntax near '%1'.").arg(QString::fromUtf8(tail).trimmed().left(30)));
    if (sql.size() <= kCachedTextLimit)
        m_statements.put(sql, ps);
    return ps;
}

std::shared_ptr<Engine::Batch> Engine::batchFor(const QString &text, bool forUpdate, QStringList *literals)
{
    // The program sends most statements as the same text every time (values as parameters):
    // those are found by their text alone.
    if (auto known = m_texts.get(text); known && known->forUpdate == forUpdate && known->schema == m_defaultSchema) {
        *literals = known->literals;
        return known->batch;
    }
    auto b = batchByKey(text, forUpdate, literals);
    if (text.size() <= kCachedTextLimit)
        m_texts.put(text, std::make_shared<KnownText>(KnownText{b, *literals, m_defaultSchema, forUpdate}));
    return b;
}

std::shared_ptr<Engine::Batch> Engine::batchByKey(const QString &text, bool forUpdate, QStringList *literals)
{
    // The cache key leaves the string literals out: statements that differ only in their
    // values (the program writes values into its SQL) share one rewrite and one prepared
    // statement, the values travelling as parameters.
    const QString prefix = m_defaultSchema + QChar(0x1f) + (forUpdate ? QLatin1Char('u') : QLatin1Char('r'));
    // A batch seen before is found from its text alone, without tokenizing it again.
    // A long batch is never cached: it gets no key, and its tokens alone give its literals (a
    // list of every literal read from the text would outweigh the runs of them folded into one
    // token each).
    const bool cached = text.size() <= kCachedTextLimit;
    QString key = prefix;
    if (cached)
        key.reserve(prefix.size() + text.size());
    const bool keyed = cached && batchKey(text, &key, literals);
    if (keyed)
        if (auto b = m_batches.get(key); b && (!b->exact || b->text == text))
            return b;
    QVector<Token> tokens = tokenize(text);
    if (keyed) {
        // The key and the literals are the tokens' own (a test holds the two readings equal):
        // the string tokens only learn their places.
        int n = 0;
        for (Token &t : tokens) {
            if (t.kind == TokKind::String)
                t.literal = n++;
            n += t.texts;
        }
    } else if (!cached) {
        literals->clear();
        appendTokenKey(tokens, nullptr, literals);
    } else {
        key = prefix;
        literals->clear();
        appendTokenKey(tokens, &key, literals);
        if (auto b = m_batches.get(key); b && (!b->exact || b->text == text))
            return b;
    }
    auto b = std::make_shared<Batch>();
    b->statements = splitStatements(tokens);
    b->userParams.resize(b->statements.size());
    b->literalSlots.resize(b->statements.size());
    // Every ? and every literal made a parameter is bound on its own; past SQLite's limit the
    // statement is refused before anything in the batch runs, as the server compiles a batch
    // whole before running it.
    const int maxParams = sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    for (int i = 0; i < b->statements.size(); ++i) {
        if (!assignParameters(b->statements[i], &b->userParams[i], &b->literalSlots[i]))
            b->exact = true;
        const qint64 params = b->userParams.at(i) + b->literalSlots.at(i).size();
        if (params > maxParams)
            tooLarge("values", params, maxParams);
    }
    b->rewritten.resize(b->statements.size());
    for (int i = 0; i < b->statements.size(); ++i)
        if (failsBeforeTheBatch(b->statements.at(i)))
            b->early.append(i);
    b->text = text;
    if (text.size() <= kCachedTextLimit)
        m_batches.put(key, b);
    return b;
}

const Rewritten &Engine::rewritten(Batch &b, int i, Run &run)
{
    if (!m_defaultSchema.isEmpty())
        m_attach->attach(m_defaultSchema);
    if (!b.rewritten[i]) {
        TSqlRewriter rw(*this);
        b.rewritten[i] = rw.rewrite(b.statements.at(i), run.forUpdate);
    } else {
        for (const QString &s : b.rewritten[i]->schemas)
            if (s != QLatin1String("main") && s != QLatin1String("temp"))
                m_attach->attach(s);
    }
    return *b.rewritten[i];
}

Engine::Outcome Engine::run(const QString &text, const QVector<QVariant> &params, bool forUpdate, const RowSink *sink)
{
    if (!m_db)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    Run run;
    std::shared_ptr<Batch> b = batchFor(text, forUpdate, &run.literals);
    run.params = &params;
    run.forUpdate = forUpdate;
    run.sink = sink;
    try {
        for (int i : std::as_const(b->early))
            rewritten(*b, i, run);
        runRange(*b, 0, int(b->statements.size()), run);
    } catch (...) {
        m_attach->unpinAll();
        m_deadline.reset();
        throw;
    }
    m_attach->unpinAll();
    if (m_noCount)
        run.outcome.changes = -1;
    return run.outcome;
}

Engine::Outcome Engine::runSqlite(const QString &sql, const QVector<QVariant> &params)
{
    Run run;
    run.params = &params;
    execSql(sql, nullptr, run);
    return run.outcome;
}

int Engine::unitEnd(const Batch &b, int i)
{
    const int n = int(b.statements.size());
    if (i >= n)
        throw DbError(QStringLiteral("Incorrect syntax near the end of the batch."));
    const Statement &s = b.statements.at(i);
    if (s.size() == 1 && s.first().isWord("BEGIN")) {
        int depth = 0;
        for (int j = i; j < n; ++j) {
            const Statement &t = b.statements.at(j);
            if (t.size() == 1 && t.first().isWord("BEGIN"))
                ++depth;
            else if (t.first().isWord("END") && --depth == 0)
                return j + 1;
        }
        throw DbError(QStringLiteral("Incorrect syntax near 'BEGIN'."));
    }
    if (s.first().isWord("IF")) {
        const int body = unitEnd(b, i + 1);
        if (body < n && b.statements.at(body).first().isWord("ELSE"))
            return unitEnd(b, body + 1);
        return body;
    }
    return i + 1;
}

void Engine::runRange(Batch &b, int from, int to, Run &run)
{
    for (int i = from; i < to;) {
        const Rewritten &r = rewritten(b, i, run);
        run.paramBase = run.nextParam;
        run.userParams = b.userParams.at(i);
        run.slots = &b.literalSlots.at(i);
        run.nextParam += run.userParams;
        using A = Rewritten::Action;
        if (r.action == A::If) {
            const bool cond = evaluateCondition(r, run);
            m_attach->unpinAll();
            const int bodyEnd = unitEnd(b, i + 1);
            const bool hasElse = bodyEnd < to && b.statements.at(bodyEnd).first().isWord("ELSE");
            const int elseEnd = hasElse ? unitEnd(b, bodyEnd + 1) : bodyEnd;
            if (cond)
                runRange(b, i + 1, bodyEnd, run);
            else if (hasElse)
                runRange(b, bodyEnd + 1, elseEnd, run);
            i = elseEnd;
            continue;
        }
        if (r.action == A::Else)
            throw DbError(QStringLiteral("Incorrect syntax near the keyword 'ELSE'."));
        runStatement(r, run);
        m_attach->unpinAll();
        ++i;
    }
}

bool Engine::evaluateCondition(const Rewritten &r, Run &run)
{
    Run probe;
    probe.params = run.params;
    probe.literals = run.literals;
    probe.paramBase = run.paramBase;
    probe.userParams = run.userParams;
    probe.slots = run.slots;
    execSql(r.sql.first(), &r, probe);
    const auto &rows = probe.outcome.result.rows;
    return !rows.isEmpty() && !rows.first().isEmpty() && rows.first().first().toLongLong() != 0;
}

void Engine::runStatement(const Rewritten &r, Run &run)
{
    using A = Rewritten::Action;
    switch (r.action) {
    case A::Sql:
    case A::AddIdentity:
        if (r.sql.size() == 1 && r.action == A::Sql) {
            execSql(r.sql.first(), &r, run);
        } else {
            // One T-SQL statement made of several SQLite ones: all or nothing.
            control(QStringLiteral("SAVEPOINT norvix_statement"));
            try {
                if (r.action == A::AddIdentity)
                    addIdentity(r);
                for (const QString &sql : r.sql)
                    execSql(sql, &r, run);
            } catch (...) {
                control(QStringLiteral("ROLLBACK TO norvix_statement"));
                control(QStringLiteral("RELEASE norvix_statement"));
                if (r.ddl)
                    schemaChanged();
                throw;
            }
            control(QStringLiteral("RELEASE norvix_statement"));
        }
        if (r.ddl)
            schemaChanged();
        return;
    case A::Use:
        setDefaultDatabase(r.database);
        return;
    case A::CreateDatabase:
        m_attach->create(r.database);
        return;
    case A::DropDatabase:
        if (AttachManager::schemaName(r.database) == m_defaultSchema)
            throw DbError(QStringLiteral("Cannot drop database \"%1\" because it is currently in use.").arg(r.database));
        m_attach->drop(r.database);
        schemaChanged();
        return;
    case A::NoCount:
        m_noCount = r.on;
        return;
    case A::RowCount:
        // As on the server: one unnamed column, and the SELECT itself counts as one row.
        if (!run.haveResult || (run.sink && run.sink->everyResult)) {
            const QStringList columns{QString()};
            const Row row{QVariant(m_rowCount)};
            if (run.sink) {
                run.sink->columns(columns);
                run.sink->row(row);
            } else {
                run.outcome.result.rows = {row};
            }
            run.outcome.result.columns = columns;
            run.haveResult = true;
        }
        run.outcome.changes = -1;
        m_rowCount = 1;
        return;
    case A::Begin:
        begin();
        return;
    case A::Commit:
        commit();
        return;
    case A::Rollback:
        rollback();
        return;
    case A::SelectInto:
        control(QStringLiteral("SAVEPOINT norvix_statement"));
        try {
            selectInto(r, run);
        } catch (...) {
            control(QStringLiteral("ROLLBACK TO norvix_statement"));
            control(QStringLiteral("RELEASE norvix_statement"));
            schemaChanged();
            throw;
        }
        control(QStringLiteral("RELEASE norvix_statement"));
        schemaChanged();
        return;
    case A::Noop:
    case A::If:
    case A::Else:
    case A::BlockBegin:
    case A::BlockEnd:
        return;
    }
}

void Engine::execSql(const QString &sql, const Rewritten *r, Run &run)
{
    const bool single = r && r->sql.size() == 1 && &sql == &r->sql.first();
    std::shared_ptr<PreparedStatement> ps = single ? r->prepared.lock() : nullptr;
    if (!ps) {
        ps = prepare(sql, r);
        if (single)
            r->prepared = ps;
    }
    sqlite3_stmt *st = ps->stmt;
    if (!st)
        return;
    const int np = sqlite3_bind_parameter_count(st);
    BoundText bound;   // outlives the step loop and the reset below
    const auto param = [&run](qsizetype i) { return run.params ? run.params->value(i) : QVariant(); };
    for (int k = 1; k <= np; ++k) {
        // ?k: the statement's own k-th ?, then its literals; a statement of plain ? (the row
        // writes of updatable results) takes the values in order.
        if (!run.slots)
            bindValue(st, k, param(run.nextParam++), bound);
        else if (k <= run.userParams)
            bindValue(st, k, param(run.paramBase + k - 1), bound);
        else
            bindText(st, k, run.literals.value(run.slots->value(k - run.userParams - 1, -1)), bound);
    }
    if (m_timeoutSeconds > 0)
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_timeoutSeconds);
    // SQLite prepares a statement anew inside its first step when the schema changed since
    // (a column added by this connection or another): its columns are read after that step,
    // or a repeated SELECT * would come back with the old ones.
    int rc = sqlite3_step(st);
    const int nc = sqlite3_column_count(st);
    const bool collect = nc > 0 && (!run.haveResult || (run.sink && run.sink->everyResult));
    ResultSet rs;
    if (collect) {
        const int prepared = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (ps->describedAt != prepared || ps->columns.size() != nc) {
            ps->columns.clear();
            ps->how.clear();
            for (int c = 0; c < nc; ++c) {
                ps->columns.append(QString::fromUtf8(sqlite3_column_name(st, c)));
                ps->how.append(readAsFor(sqlite3_column_decltype(st, c)));
            }
            ps->describedAt = prepared;
        }
        rs.columns = ps->columns;
    }
    const QVector<ReadAs> &how = ps->how;
    const RowSink *sink = collect ? run.sink : nullptr;
    qint64 rows = 0;
    try {
        if (sink)
            sink->columns(rs.columns);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            ++rows;
            if (!collect)
                continue;
            Row row(nc);
            for (int c = 0; c < nc; ++c)
                row[c] = readColumn(st, c, how.at(c));
            if (sink) {
                // The time the sink takes (printing, nested look-ups that set their own
                // deadline) is not the statement's: the deadline moves by as much.
                const auto deadline = m_deadline;
                const auto handedAt = std::chrono::steady_clock::now();
                sink->row(row);
                if (deadline)
                    m_deadline = *deadline + (std::chrono::steady_clock::now() - handedAt);
            } else
                rs.rows.append(std::move(row));
        }
    } catch (...) {
        // The sink gave up (a full disk, a closed pipe): the cached statement must not stay
        // half-stepped, holding its read lock.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        throw;
    }
    m_deadline.reset();
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        throw serverError(msg, sql, r);
    }
    if (collect) {
        if (r && r->updatable) {
            rs.target.table = qualified(r->targetSchema, r->targetTable);
            rs.target.locatorColumns = {QStringLiteral("rowid")};
            rs.target.hiddenColumns = 1;
            for (int c = 0; c + 1 < nc; ++c) {
                const char *origin = sqlite3_column_origin_name(st, c);
                const char *table = sqlite3_column_table_name(st, c);
                const bool mine = origin && table
                    && QString::fromUtf8(table).compare(r->targetTable, Qt::CaseInsensitive) == 0;
                rs.target.baseColumns.append(mine ? QString::fromUtf8(origin) : QString());
            }
        }
        run.outcome.result = std::move(rs);
        run.haveResult = true;
    }
    const qint64 changed = nc > 0 ? -1 : qint64(sqlite3_changes64(m_db));
    run.outcome.changes = changed;
    m_rowCount = nc > 0 ? rows : changed;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

void Engine::selectInto(const Rewritten &r, Run &run)
{
    if (tableExists(r.targetSchema, r.targetTable))
        throw DbError(QStringLiteral("There is already an object named '%1' in the database.").arg(r.targetWritten));
    const auto ps = prepare(r.sql.first(), &r);
    sqlite3_stmt *st = ps->stmt;
    QStringList defs;
    bool haveIdentity = false;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
        if (name.isEmpty())
            throw DbError(QStringLiteral("An object or column name is missing or empty. For SELECT INTO statements, verify each "
                                         "column has a name. For other statements, look for empty alias names. Aliases defined "
                                         "as \"\" or [] are not allowed. Change the alias to a valid name."), 1038);
        const char *decl = sqlite3_column_decltype(st, c);
        const QString type = decl ? QString::fromUtf8(decl) : QString();
        int notNull = 0, pk = 0, autoinc = 0;
        const char *dbName = sqlite3_column_database_name(st, c);
        const char *table = sqlite3_column_table_name(st, c);
        const char *origin = sqlite3_column_origin_name(st, c);
        if (dbName && table && origin)
            sqlite3_table_column_metadata(m_db, dbName, table, origin, nullptr, nullptr, &notNull, &pk, &autoinc);
        // The identity property travels with SELECT ... INTO, as on the server.
        if (autoinc && !haveIdentity) {
            haveIdentity = true;
            defs.append(quoteName(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
            continue;
        }
        QString def = quoteName(name);
        if (!type.isEmpty())
            def += QLatin1Char(' ') + (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 && pk ? QStringLiteral("bigint") : type);
        if (kindOfType(type) == ColumnKind::Text)
            def += QStringLiteral(" COLLATE NOCASE");
        defs.append(def);
    }
    const QString target = qualified(r.targetSchema, r.targetTable);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(target, defs.join(QStringLiteral(", "))));
    m_columns.clear();
    execSql(QStringLiteral("INSERT INTO %1 %2").arg(target, r.sql.first()), &r, run);
}

void Engine::addIdentity(const Rewritten &r)
{
    const QVector<ColumnInfo> cols = columns(r.targetSchema, r.targetTable);
    if (cols.isEmpty())
        throw DbError(QStringLiteral("Invalid object name '%1'.").arg(r.targetWritten));
    QStringList defs, names;
    for (const ColumnInfo &c : cols) {
        if (c.name.compare(r.identityColumn, Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("Column names in each table must be unique. Column name '%1' in table '%2' is specified more than once.")
                              .arg(r.identityColumn, r.targetWritten));
        QString def = quoteName(c.name) + QLatin1Char(' ') + c.type;
        if (kindOfType(c.type) == ColumnKind::Text)
            def += QStringLiteral(" COLLATE NOCASE");
        if (c.notNull)
            def += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isEmpty())
            def += QStringLiteral(" DEFAULT (") + c.defaultValue + QLatin1Char(')');
        defs.append(def);
        names.append(quoteName(c.name));
    }
    defs.append(quoteName(r.identityColumn) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
    const QString schema = quoteName(r.targetSchema.isEmpty() ? QStringLiteral("main") : r.targetSchema);
    const QString target = qualified(r.targetSchema, r.targetTable);
    const QString scratch = qualified(r.targetSchema, r.targetTable + QStringLiteral("|rebuild"));
    // Keep the table's indexes: read them before the old table goes.
    QStringList indexes;
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray q = QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                            "AND tbl_name = ?1 COLLATE NOCASE").arg(schema).toUtf8();
        if (sqlite3_prepare_v2(m_db, q.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray t = r.targetTable.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                indexes.append(readColumn(st, 0, ReadAs::Text).toString());
        }
        sqlite3_finalize(st);
    }
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(scratch, defs.join(QStringLiteral(", "))));
    const QString list = names.join(QStringLiteral(", "));
    exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(scratch, list, target));
    exec(QStringLiteral("DROP TABLE %1").arg(target));
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(scratch, quoteName(r.targetTable)));
    for (const QString &ix : std::as_const(indexes)) {
        // CREATE INDEX "x" ON "t" (...) inside the right database file
        QString sql = ix;
        const int on = int(sql.indexOf(QLatin1String("INDEX "), 0, Qt::CaseInsensitive));
        if (on >= 0)
            sql.insert(on + 6, schema + QLatin1Char('.'));
        exec(sql);
    }
    m_columns.clear();
    m_statements.clear();
}

void Engine::begin()
{
    // Deferred: an immediate transaction would lock every attached database at once, and a
    // database not touched yet could then not be detached to make room for another one.
    if (m_tranCount == 0 && sqlite3_get_autocommit(m_db))
        control(QStringLiteral("BEGIN"));
    ++m_tranCount;
}

void Engine::commit()
{
    if (m_tranCount == 0)
        throw DbError(QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    if (--m_tranCount > 0)
        return;
    if (sqlite3_get_autocommit(m_db))
        return;
    try {
        control(QStringLiteral("COMMIT"));
    } catch (...) {
        m_tranCount = 1;   // the transaction is still open; the caller may roll it back
        throw;
    }
}

void Engine::rollback()
{
    if (m_tranCount == 0)
        throw DbError(QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    m_tranCount = 0;
    if (!sqlite3_get_autocommit(m_db))
        control(QStringLiteral("ROLLBACK"));
}

} // namespace db::embedded

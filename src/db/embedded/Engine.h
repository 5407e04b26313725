#pragma once

#include "db/Driver.h"
#include "db/embedded/LruCache.h"
#include "db/embedded/Rewritten.h"
#include "db/embedded/StatementSplitter.h"
#include "db/embedded/ValueConversion.h"

#include <chrono>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace db::embedded {

class AttachManager;
class FolderUsers;

// A prepared statement kept for reuse; finalized when the last user lets go.
struct PreparedStatement {
    sqlite3_stmt *stmt = nullptr;
    // Its result columns and how to read each, taken again when SQLite has prepared it anew.
    QStringList columns;
    QVector<ReadAs> how;
    int describedAt = -1;   // the statement's re-prepare count when they were taken
    ~PreparedStatement();
};

// One SQLite connection standing in for SQL Server: the databases of a folder attached on
// demand, T-SQL batches rewritten (and the rewrites and prepared statements cached by text),
// transactions across all attached files, and a command time-out.
class Engine : public RewriteContext {
public:
    Engine();
    ~Engine() override;

    void open(const QString &folder, const QString &database);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString folder() const { return m_folder; }

    struct Outcome {
        ResultSet result;       // the first result with columns
        qint64 changes = -1;    // rows affected by the last statement
    };
    // With a sink, the first result with columns goes to it row by row instead of into the outcome.
    Outcome run(const QString &batch, const QVector<QVariant> &params, bool forUpdate, const RowSink *sink = nullptr);

    // Plain SQLite text with ? parameters (the row writes of updatable results).
    // valuePlaceholder gives the ? that writes `column` of `qualifiedTable` ("schema"."table"),
    // converted to the column's declared type as the adapter's own writes are.
    QString valuePlaceholder(const QString &qualifiedTable, const QString &column);
    Outcome runSqlite(const QString &sql, const QVector<QVariant> &params);

    QString defaultDatabase() const { return m_defaultWritten; }
    void setDefaultDatabase(const QString &name);

    void begin();
    void commit();
    void rollback();
    void setCommandTimeout(int seconds);
    qint64 rowCount() const { return m_rowCount; }   // @@ROWCOUNT

    // RewriteContext
    QString defaultSchema() const override { return m_defaultSchema; }
    QString defaultDatabaseName() const override { return m_defaultWritten; }
    QString attach(const QString &databaseAsWritten) override;
    QVector<ColumnInfo> columns(const QString &schema, const QString &table) override;

private:
    struct Batch {
        QVector<Statement> statements;
        QVector<int> userParams;            // the ? of each statement
        QVector<QVector<int>> literalSlots; // per statement: batch literal of ?(U+1), ?(U+2) ...
        QVector<std::optional<Rewritten>> rewritten;
        QVector<int> early;                 // statements rewritten before any statement runs
        bool exact = false;                 // some literal is in the rewritten text itself
        QString text;                       // the batch as first seen (checked when exact)
    };
    struct Run {
        const QVector<QVariant> *params = nullptr;
        QStringList literals;               // the batch's string literals, in order
        int paramBase = 0;                  // the first user parameter of the running statement
        int userParams = 0;                 // ...its number of ?
        const QVector<int> *slots = nullptr; // ...and where its literal parameters come from
        int nextParam = 0;
        bool forUpdate = false;
        const RowSink *sink = nullptr;
        Outcome outcome;
        bool haveResult = false;
    };

    // A batch text seen before: its batch and its literals, for the default database and the
    // kind of run it was seen with.
    struct KnownText {
        std::shared_ptr<Batch> batch;
        QStringList literals;
        QString schema;
        bool forUpdate = false;
    };

    std::shared_ptr<Batch> batchFor(const QString &text, bool forUpdate, QStringList *literals);
    std::shared_ptr<Batch> batchByKey(const QString &text, bool forUpdate, QStringList *literals);
    void runRange(Batch &b, int from, int to, Run &run);
    int unitEnd(const Batch &b, int i);
    const Rewritten &rewritten(Batch &b, int i, Run &run);
    void runStatement(const Rewritten &r, Run &run);
    bool evaluateCondition(const Rewritten &r, Run &run);
    void execSql(const QString &sql, const Rewritten *r, Run &run);
    void selectInto(const Rewritten &r, Run &run);
    void addIdentity(const Rewritten &r);
    void exec(const QString &sql);
    void control(const QString &sql);
    std::shared_ptr<PreparedStatement> prepare(const QString &sql, const Rewritten *r);
    void schemaChanged();
    bool tableExists(const QString &schema, const QString &table);
    [[noreturn]] void fail(const QString &sql, const Rewritten *r);
    static int progress(void *self);
    static int busy(void *self, int attempt);

    sqlite3 *m_db = nullptr;
    std::unique_ptr<FolderUsers> m_users;
    std::unique_ptr<AttachManager> m_attach;
    QString m_folder;
    QString m_defaultSchema;
    QString m_defaultWritten;
    int m_tranCount = 0;
    bool m_noCount = false;     // SET NOCOUNT ON: statements report no count
    qint64 m_rowCount = 0;      // @@ROWCOUNT: rows of the last statement, whatever NOCOUNT says
    int m_timeoutSeconds = 30;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::chrono::steady_clock::time_point m_busySince;
    LruCache<Batch> m_batches{300};
    LruCache<KnownText> m_texts{300};
    LruCache<PreparedStatement> m_statements{300};
    QHash<QString, QVector<ColumnInfo>> m_columns;
};

} // namespace db::embedded

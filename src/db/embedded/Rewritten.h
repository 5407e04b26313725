#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace db::embedded {

struct PreparedStatement;

enum class ColumnKind { Other, Text, DateTime, Number };

struct ColumnInfo {
    QString name;
    QString type;    // as declared
    bool notNull = false;
    QString defaultValue;
    bool primaryKey = false;
};

ColumnKind kindOfType(const QString &declaredType);
// A column declared IDENTITY is stored as SQLite's INTEGER PRIMARY KEY, and nothing else is.
bool isIdentityColumn(const ColumnInfo &c);

// What the rewriter needs of the engine: the current database, attaching a database on
// first reference (throws DbError when it does not exist) and the columns of a table.
class RewriteContext {
public:
    virtual ~RewriteContext() = default;
    virtual QString defaultSchema() const = 0;                       // attached name, or empty
    virtual QString defaultDatabaseName() const { return defaultSchema(); }   // as the program wrote it
    virtual QString attach(const QString &databaseAsWritten) = 0;    // returns the attached name
    virtual QVector<ColumnInfo> columns(const QString &schema, const QString &table) = 0;
};

// One T-SQL statement made ready for SQLite.
struct Rewritten {
    enum class Action {
        Sql,            // run `sql` in order (inside a savepoint when more than one)
        Use,            // make `database` the default
        CreateDatabase,
        DropDatabase,
        Begin, Commit, Rollback,
        Noop,           // accepted, nothing to do (SET ANSI_NULLS ON, ALTER COLUMN, PRINT ...)
        NoCount,        // SET NOCOUNT `on`: statements stop reporting their row counts
        If,             // `sql` holds one SELECT giving 1 or 0
        Else, BlockBegin, BlockEnd,
        SelectInto,     // create `target` from the columns of `sql[0]`, then fill it
        AddIdentity,    // rebuild `target` with a new identity column `identityColumn`
        RowCount,       // SELECT @@ROWCOUNT: answered from the engine's own count
    };
    Action action = Action::Sql;
    QStringList sql;
    QString database;                 // Use / CreateDatabase / DropDatabase, as written
    QString targetSchema, targetTable; // SelectInto / AddIdentity / updatable query / DDL
    QString targetWritten;            // the object as the statement wrote it, for messages
    QString identityColumn;           // AddIdentity: the new column
    QStringList schemas;              // attached databases the statement uses
    QHash<QString, QString> written;  // lower-case table name -> name as written
    bool ddl = false;                 // changes the schema: the caches must be dropped
    bool updatable = false;           // the query carries the rowid as its last column
    bool on = false;                  // NoCount: ON
    // The engine's prepared statement for a single `sql`, found again without looking its text
    // up; it lapses when the engine lets the statement go.
    mutable std::weak_ptr<PreparedStatement> prepared;
};

} // namespace db::embedded

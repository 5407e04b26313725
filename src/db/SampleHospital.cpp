/*
 * Lists the schema scripts in name order, splits each into batches at GO lines and runs them on an
 * embedded connection opened on a staging folder inside the target, then renames the built files
 * into place. The database names come from scanning the scripts for CREATE DATABASE. The existence
 * check and the no-overwrite check both rely on that scan.
 */
#include "db/SampleHospital.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/DataDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace db {

namespace {

QStringList scriptFiles(const QString &schemaDir)
{
    const QDir dir(schemaDir);
    // Sorted by name, which is the order the scripts run in; a folder without scripts is an error,
    // not an empty site.
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        throw DbError(QStringLiteral("No schema scripts (*.sql) in %1.").arg(QDir::toNativeSeparators(schemaDir)));
    QStringList paths;
    for (const QString &n : names)
        paths << dir.filePath(n);
    return paths;
}

QString readScript(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// The embedded engine keeps each database in one file named by its lower-case name.
QString databaseFile(const QString &dbFolder, const QString &name)
{
    return QDir(dbFolder).filePath(name.toLower() + QStringLiteral(".sqlite"));
}

bool isBlank(QStringView text)
{
    // trimmed drops a trailing CR too, so a CR LF blank line counts as blank.
    return text.trimmed().isEmpty();
}

QStringList databasesCreatedBy(const QString &script)
{
    // MultilineOption anchors the match at each line start; brackets are optional, so "create
    // database [Clinic]" yields Clinic.
    static const QRegularExpression createDb(
        QStringLiteral(R"(^\s*CREATE\s+DATABASE\s+\[?([A-Za-z_][A-Za-z0-9_]*)\]?)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QStringList names;
    auto it = createDb.globalMatch(script);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

QVector<SchemaBatch> schemaBatches(const QString &script)
{
    QVector<SchemaBatch> batches;
    const QStringView all(script);
    qsizetype batchStart = 0;
    int batchLine = 1;
    int line = 1;
    qsizetype pos = 0;
    // A batch starts at its first line that is not blank, so that errors name that line.
    auto finish = [&](qsizetype end) {
        QStringView text = all.mid(batchStart, end - batchStart);
        if (isBlank(text))
            return;
        int startLine = batchLine;
        for (qsizetype nl = text.indexOf(u'\n'); nl >= 0 && isBlank(text.left(nl)); nl = text.indexOf(u'\n')) {
            text = text.mid(nl + 1);
            ++startLine;
        }
        batches.append({text.toString(), startLine});
    };
    while (pos < all.size()) {
        qsizetype eol = all.indexOf(u'\n', pos);
        // A last line without a line break ends at the end of the text.
        const qsizetype next = eol < 0 ? all.size() : eol + 1;
        if (eol < 0)
            eol = all.size();
        // trimmed removes the CR of a CR LF end; the GO line itself joins no batch, since the next
        // batch starts after it.
        if (all.mid(pos, eol - pos).trimmed().compare(u"GO", Qt::CaseInsensitive) == 0) {
            finish(pos);
            batchStart = next;
            batchLine = line + 1;
        }
        pos = next;
        ++line;
    }
    // The text after the last GO, or the whole script when it has none, is the last batch.
    finish(all.size());
    return batches;
}

QString sampleSchemaDir()
{
    return QDir(platform::dataDir()).filePath(QStringLiteral("schema"));
}

QStringList sampleDatabaseNames(const QString &schemaDir)
{
    QStringList names;
    for (const QString &path : scriptFiles(schemaDir))
        names << databasesCreatedBy(readScript(path));
    return names;
}

QString embeddedConnectionString(const QString &dbFolder, const QString &database)
{
    // The folder is made absolute and cleaned, so the string does not depend on the working
    // directory.
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=%2")
        .arg(QDir::cleanPath(QDir(dbFolder).absolutePath()), database);
}

void createSampleHospital(const QString &dbFolder, const QString &schemaDir)
{
    const QStringList scripts = scriptFiles(schemaDir);
    // The names are read before anything is built, so an existing database stops the build early.
    const QStringList databases = sampleDatabaseNames(schemaDir);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dbFolder))
        throw DbError(QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(dbFolder)));
    for (const QString &name : databases)
        if (QFileInfo::exists(databaseFile(dbFolder, name)))
            throw DbError(QStringLiteral("Database '%1' already exists in %2.")
                              .arg(name, QDir::toNativeSeparators(dbFolder)));

    // Built aside in the same folder (so the move below is a rename on one file system).
    QTemporaryDir staging(QDir(dbFolder).filePath(QStringLiteral(".sample-hospital-XXXXXX")));
    // QTemporaryDir removes the staging folder when it goes out of scope, whether the build threw
    // or its files were moved out.
    if (!staging.isValid())
        throw DbError(QStringLiteral("Cannot create a work folder in %1: %2")
                          .arg(QDir::toNativeSeparators(dbFolder), staging.errorString()));
    {
        // The connection has a block of its own, so it is closed before the files leave staging.
        Connection conn;
        conn.open(embeddedConnectionString(staging.path()));
        for (const QString &path : scripts) {
            const QString script = QFileInfo(path).fileName();
            const QString text = readScript(path);
            // One transaction per script: a commit per statement would cost a disk flush each.
            // CREATE DATABASE stays outside transactions, as SQL Server wants it.
            const bool inTransaction = databasesCreatedBy(text).isEmpty();
            if (inTransaction)
                conn.beginTrans();
            const QVector<SchemaBatch> batches = schemaBatches(text);
            for (int i = 0; i < batches.size(); ++i) {
                try {
                    conn.execute(batches[i].sql);
                } catch (const DbError &e) {
                    // A failure names the script, the batch counted from 1 and its first non-blank
                    // line; the partial build stays in staging and is discarded.
                    throw DbError(QStringLiteral("%1, batch %2 (line %3): %4")
                                      .arg(script).arg(i + 1).arg(batches[i].line).arg(e.description()));
                }
            }
            if (inTransaction)
                conn.commitTrans();
        }
        conn.close();
    }

    const QDir from(staging.path());
    // Only files are moved; the rename stays within one file system.
    for (const QString &file : from.entryList(QDir::Files)) {
        if (!QFile::rename(from.filePath(file), QDir(dbFolder).filePath(file)))
            throw DbError(QStringLiteral("Cannot move %1 into %2.").arg(file, QDir::toNativeSeparators(dbFolder)));
    }
}

bool sampleHospitalExists(const QString &dbFolder, const QString &schemaDir)
{
    QStringList databases;
    try {
        databases = sampleDatabaseNames(schemaDir);
    } catch (const DbError &) {
        return false;   // no schema to compare with: creating would fail with the reason
    }
    for (const QString &name : databases)
        if (!QFileInfo::exists(databaseFile(dbFolder, name)))
            return false;
    // Scripts that create no database never count as an existing site.
    return !databases.isEmpty();
}

} // namespace db

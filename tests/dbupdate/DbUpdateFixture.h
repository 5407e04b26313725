/*
 * Builds, in one temporary folder, an embedded site and an embedded update server for the
 * database-update tests, opens a connection to each, and wires a DbUpdateEnv whose callbacks
 * record into public fields instead of reaching the real program. A test constructs the fixture,
 * drives the code under test through env, and then reads the stores and the recorded calls back
 * with the small query helpers. New rows' IDs are read back as max(ID), which holds while the test
 * inserts rows one at a time.
 */
#pragma once

// Two program folders' worth of embedded databases: the site (local store in Build_File,
// dbversion in PATIENT_DATA, Billing for USE batches) and the update server (Updates with
// the server store, its own Build_File, PASSWORD to log in to). The local connection is a
// connection of its own; the server is reached the way the window reaches it, through
// UpdateServerConn's connection string with the host "embedded:<folder>".

#include "db/Connection.h"
#include "db/DbError.h"
#include "dbupdate/DbUpdateEnv.h"
#include "dbupdate/UpdateServerConn.h"
#include "dbupdate/UpdateStore.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class DbUpdateFixture {
public:
    explicit DbUpdateFixture(int dbversion = 0)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("site"));
        QDir(m_dir.path()).mkpath(QStringLiteral("server"));
        // Makes one empty .sqlite file for each database that the two connections name below.
        for (const char *name : {"build_file", "patient_data", "billing", "password"})
            touch(siteFolder(), QLatin1String(name));
        for (const char *name : {"updates", "build_file", "password"})
            touch(serverFolder(), QLatin1String(name));

        local.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd=x;database=Build_File").arg(siteFolder()));
        createUpdatesTables(local, 0);
        local.execute(QStringLiteral("CREATE TABLE PATIENT_DATA.dbo.tbHospitalInfo (HospitalID int NOT NULL, dbversion int NULL)"));
        // dbversion comes from the constructor argument, 0 by default, and is read back through
        // dbversion().
        local.execute(QStringLiteral("INSERT INTO PATIENT_DATA.dbo.tbHospitalInfo VALUES (1, %1)").arg(dbversion));

        server.open(updateServerConnectionString(serverHost()));
        createUpdatesTables(server, 1);
        // The server's Build_File gets a short DBUpdates with only ID and Version.
        // fullServerBuildFile in the authoring tests replaces it when the full layout is needed.
        server.execute(QStringLiteral("create table Build_File.dbo.DBUpdates (ID bigint IDENTITY (1, 1) NOT NULL, Version varchar(88))"));

        env.local = &local;
        env.server = &server;
        // Every line logged by the code under test ends up in log; logged filters it by prefix.
        env.log = [this](const QString &t) { log.append(t); };
        env.dialogs = &dialogs;
        env.yield = [] { QCoreApplication::processEvents(); };
        // reopenLocal only counts calls, so a test can check how often the local connection was
        // asked to reopen.
        env.reopenLocal = [this] { ++reopened; };
        // Records each file name asked for and answers downloadSucceeds, so a test makes downloads
        // fail by setting that to false beforehand.
        env.download = [this](const QString &file) {
            downloads.append(file);
            return downloadSucceeds;
        };
    }

    QString siteFolder() const { return m_dir.path() + QStringLiteral("/site"); }
    QString serverFolder() const { return m_dir.path() + QStringLiteral("/server"); }
    QString serverHost() const { return QStringLiteral("embedded:") + serverFolder(); }

    // A server script; `script` as stored (grave accents). Returns its ID.
    qint64 addServerScript(const QString &script, const QString &type = QStringLiteral("SCRIPT"),
                           const QString &module = QString(), const QString &when = QStringLiteral("getdate()"))
    {
        // type, module and script are bound as parameters. when is pasted into the SQL text, so it
        // may be an expression such as the default getdate().
        server.execute(QStringLiteral("INSERT INTO Updates.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY]) "
                                      "VALUES ('8.1', %1, ?, ?, 'test', ?, 'tester')").arg(when),
                       {type, module, script});
        return server.scalar(QStringLiteral("SELECT max(ID) FROM Updates.dbo.DBUpdates")).toLongLong();
    }

    // A local copy of server script `version`; runStatus/success NULL when empty.
    qint64 addLocalScript(const QString &version, const QString &script, const QVariant &runStatus = {},
                          const QVariant &success = {}, const QString &type = QStringLiteral("SCRIPT"))
    {
        // A QVariant left empty binds as NULL, which is how a row stays pending.
        local.execute(QStringLiteral("INSERT INTO Build_File.dbo.DBUpdates (Version, DateTime, TYPE, Module, Description, Script, [BY], "
                                     "RunStatus, Success) VALUES (?, getdate(), ?, '', 'test', ?, 'tester', ?, ?)"),
                      {version, type, script, runStatus, success});
        return local.scalar(QStringLiteral("SELECT max(ID) FROM Build_File.dbo.DBUpdates")).toLongLong();
    }

    QVariant localStatus(const QString &version, const char *column)
    {
        // column is pasted into the query and version is bound, so the column name must come from
        // the test itself.
        return local.scalar(QStringLiteral("SELECT %1 FROM Build_File.dbo.DBUpdates WHERE Version = ?").arg(QLatin1String(column)),
                            {version});
    }
    QVariant dbversion() { return local.scalar(QStringLiteral("SELECT dbversion FROM PATIENT_DATA.dbo.tbHospitalInfo")); }

    QStringList logged(const QString &prefix) const
    {
        QStringList hits;
        // Keeps the order in which the lines were logged.
        for (const QString &l : log)
            if (l.startsWith(prefix))
                hits.append(l);
        return hits;
    }

    db::Connection local;
    db::Connection server;
    DbUpdateEnv env;
    QStringList log;
    platform::ScriptedDialogs dialogs;
    QStringList downloads;
    bool downloadSucceeds = true;
    int reopened = 0;

private:
    static void touch(const QString &folder, const QString &name)
    {
        // Opening for writing creates the file empty. On failure, QVERIFY returns only from this
        // helper, after recording the failure.
        QFile f(folder + u'/' + name + QStringLiteral(".sqlite"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
};

#pragma once

// A copy of the sample hospital for each test of the schema-maintenance jobs: its own
// connection, the log and the result box captured, scripted dialog answers. The sample is
// built once per test program and copied, since the jobs change it.

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SampleHospital.h"
#include "dbupdate/SchemaStatements.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class SchemaSiteFixture {
public:
    // The sample hospital, built on first use.
    static QString sampleSite()
    {
        static QTemporaryDir dir;
        static bool built = false;
        const QString site = dir.filePath(QStringLiteral("site"));
        if (!built) {
            try {
                db::createSampleHospital(site);
            } catch (const db::DbError &e) {
                qFatal("sample hospital: %s", e.what());
            }
            built = true;
        }
        return site;
    }

    SchemaSiteFixture()
    {
        const QDir from(sampleSite());
        for (const QString &file : from.entryList(QDir::Files))
            QFile::copy(from.filePath(file), m_dir.filePath(file));
        local.open(db::embeddedConnectionString(m_dir.path(), QStringLiteral("Patient_DATA")));
        env.local = &local;
        env.log = [this](const QString &t) { log.append(t); };
        env.dialogs = &dialogs;
        env.yield = [] { QCoreApplication::processEvents(); };
        statements = std::make_unique<SchemaStatements>(
            env, [this](const QString &line) { box.append(line); }, [this](const QString &text) { front.prepend(text); });
    }

    QString folder() const { return m_dir.path(); }

    qint64 count(const QString &table)
    {
        return local.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    }

    // The columns of a table, in table order.
    QStringList columns(const QString &table)
    {
        return local.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0")).columns;
    }

    bool boxHas(const QString &part) const
    {
        for (const QString &l : box)
            if (l.contains(part))
                return true;
        return false;
    }
    bool logHas(const QString &part) const
    {
        for (const QString &l : log)
            if (l.contains(part))
                return true;
        return false;
    }

    db::Connection local;
    DbUpdateEnv env;
    QStringList log;
    QStringList box;     // lines added to txtExistingColumns
    QStringList front;   // texts put in front of it
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<SchemaStatements> statements;

private:
    QTemporaryDir m_dir;
};

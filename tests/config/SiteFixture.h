#pragma once

// A program folder of its own for each test: DBServer.txt, an embedded database folder,
// the dialogs and the log captured, and the shared connection back at "not yet tried".

#include "config/CapturedLog.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class SiteFixture {
public:
    SiteFixture()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("db"));
        platform::setProgramFolder(m_dir.path());
        platform::setDialogs(&dialogs);
        setLogViewProvider([this] { return &log; });
        shared::resetSharedStateForTests();
    }
    ~SiteFixture()
    {
        shared::resetSharedStateForTests();
        setLogViewProvider(nullptr);
        platform::setDialogs(nullptr);
        platform::setProgramFolder(QString());
    }

    QString folder() const { return platform::programFolder(); }
    QString dbFolder() const { return folder() + QStringLiteral("/db"); }
    QString dbServerPath() const { return folder() + QStringLiteral("/DBServer.txt"); }
    QString connectionString(const QString &database = QStringLiteral("password")) const
    {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=%2").arg(dbFolder(), database);
    }

    // An embedded database is one SQLite file; an empty file is an empty database.
    void createDatabase(const QString &name) const
    {
        QFile f(dbFolder() + u'/' + name.toLower() + QStringLiteral(".sqlite"));
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }

    void writeDBServerBytes(const QByteArray &bytes) const
    {
        QFile f(dbServerPath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    // Whether the embedded engine can open a database at all in this build; it is the one
    // part the connection tests need from another layer.
    static bool engineUsable(QString *why)
    {
        QTemporaryDir dir;
        QFile(dir.filePath(QStringLiteral("password.sqlite"))).open(QIODevice::WriteOnly);
        db::Connection c;
        try {
            c.open(QStringLiteral("PROVIDER=SQLOLEDB;Server=embedded:%1;uid=sa;pwd= ;database=password").arg(dir.path()));
            return true;
        } catch (const db::DbError &e) {
            *why = e.description();
            return !e.description().contains(QStringLiteral("not built"));
        }
    }

    platform::ScriptedDialogs dialogs;
    CapturedLog log;

private:
    QTemporaryDir m_dir;
};

#define REQUIRE_EMBEDDED_ENGINE()                                                     \
    do {                                                                              \
        QString why;                                                                  \
        if (!SiteFixture::engineUsable(&why))                                         \
            QSKIP(qPrintable(QStringLiteral("embedded engine not available: ") + why)); \
    } while (false)

/*
 * Loads, runs and saves the update scripts kept in the DBUpdates tables. LoadUpdate fills `fields`
 * from one store's row and, depending on Mode, runs or saves it at once. cmdRunUpdate fetches the
 * file of EXE and DLLOCX rows, splits the script at GO lines and executes each batch. It records
 * RunStatus and success in the local store by version. cmdSaveUpdate writes `fields` to the server
 * store, the local store or the script files. Store indexes mean different things per method:
 * storeConnection maps 1 and 2 to the server, cmdRunUpdate only 2, while cmdSaveUpdate uses 0 for
 * the server and 1 for local. Failed runs add up in m_failedRuns.
 */
#include "dbupdate/DoUpdate.h"

#include "config/ConfigError.h"
#include "config/NextToken.h"
#include "config/TextFile.h"
#include "config/Val.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "dbupdate/ScriptAuthoring.h"
#include "dbupdate/UpdateStore.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "update/ManualUpdateRows.h"

#include <QDateTime>
#include <QVariant>

namespace {

// Only a GO line ended by CR LF splits a script; prepareScriptText's added CR LF lets a final GO
// split too.
const QString BatchSeparator = QStringLiteral("GO\r\n");

QString fieldText(const db::Recordset &rs, const QString &name)
{
    return db::fieldText(rs.field(name));
}


// A local save refused because of the script's version.
class VersionRefused : public ConfigError {
public:
    using ConfigError::ConfigError;
};

// Quotes are stored as grave accents, and prepareScriptText turns them back: "'a'" is saved as
// "`a`".
QString toGraveAccents(QString script)
{
    return script.replace(u'\'', u'`');
}

} // namespace

// The four-quote collapse runs before the accent conversion, so quotes restored from accents are
// never collapsed. Stored "````" becomes "''''", and "print `x`" becomes "print 'x'" plus CR LF.
QString prepareScriptText(const QString &stored)
{
    QString text = stored + QStringLiteral("\r\n");
    text.replace(QStringLiteral("''''"), QStringLiteral("''"));
    text.replace(u'`', u'\'');
    return text;
}

// These errors mean the object is already there. They are matched as substrings, with the last two
// ignoring case. A run that meets one still counts as failed.
bool isHarmlessError(const QString &d)
{
    return d.contains(QStringLiteral("There is already an object named"))
        || d.contains(QStringLiteral("already exists"))
        || d.contains(QStringLiteral("must be unique."))
        || d.contains(QStringLiteral("ALREADY HAS"), Qt::CaseInsensitive)
        || d.contains(QStringLiteral("ALREADY IN USE"), Qt::CaseInsensitive);
}

DoUpdate::DoUpdate(DbUpdateEnv env) : m_env(std::move(env)) {}

db::Connection &DoUpdate::storeConnection(int index) const
{
    return (index == 1 || index == 2) ? *m_env.server : *m_env.local;
}

// An empty id returns false without a query and without calling onLoaded. idField names the column
// compared with the id literal.
bool DoUpdate::LoadUpdate(const QString &idField, int serverIdx)
{
    notFound.clear();
    if (fields.id.isEmpty())
        return false;
    const QString sql = QStringLiteral("Select * from ") + UpdatesDBName(serverIdx) + QStringLiteral(".dbo.DBUpdates where ")
        + idField + u'=' + authoring::sqlLiteral(fields.id);
    try {
        db::Recordset rs = storeConnection(serverIdx).openRecordset(sql, db::CursorType::Dynamic);
        // When no row matches, the fields are emptied except for the asked id, and onLoaded still
        // runs so the window shows that state. The Mode action is skipped.
        if (rs.eof()) {
            rs.close();
            const QString asked = fields.id;
            fields = UpdateFields();
            fields.id = asked;
            notFound = idField + u' ' + asked + QStringLiteral(" was not found in ") + UpdatesDBName(serverIdx)
                + QStringLiteral(".dbo.DBUpdates.");
            m_env.write(notFound);
            if (onLoaded)
                onLoaded();
            return false;
        }
        fields.id = fieldText(rs, idField);
        fields.version = fieldText(rs, QStringLiteral("Version"));
        fields.date = fieldText(rs, QStringLiteral("DateTime"));
        fields.type = fieldText(rs, QStringLiteral("TYPE"));
        fields.module = fieldText(rs, QStringLiteral("Module"));
        fields.description = fieldText(rs, QStringLiteral("Description"));
        fields.script = fieldText(rs, QStringLiteral("Script"));
        fields.by = fieldText(rs, QStringLiteral("By"));
        // Kept only for local rows, so saveToLocal can tell a row opened here from a server
        // script's number.
        m_loadedLocalId = serverIdx == 0 ? fieldText(rs, QStringLiteral("ID")) : QString();
        if (onLoaded)
            onLoaded();
        rs.close();
    } catch (const std::exception &e) {
        const QString d = errorDescription(e);
        m_env.ask().message(d);
        m_env.write(d);
        return false;
    }
    // Mode 1 runs the script locally, Mode 2 on the server, and Mode 3 saves it to the local
    // store. The result is true even when that run fails.
    switch (Mode) {
    case 1: cmdRunUpdate(0); break;
    case 2: cmdRunUpdate(2); break;
    case 3: cmdSaveUpdate(1); break;
    default: break;
    }
    return true;
}

bool DoUpdate::cmdRunUpdate(int index)
{
    bool success = true;
    bool silenced = false;   // after the first reported error the rest of the run stays quiet
    QString batch;

    // The first error that is not harmless is reported and silences all later ones. Harmless
    // errors only log "executed." and never silence.
    const auto handle = [&](const std::exception &e) {
        if (silenced)
            return;
        const QString d = errorDescription(e);
        success = false;
        if (isHarmlessError(d)) {
            m_env.write(QStringLiteral("executed."));
            return;
        }
        const QString message = QStringLiteral("     ERR on ID:") + fields.id + QStringLiteral(" Ver:") + fields.version
            + QStringLiteral(" ... ") + d + QStringLiteral(" \r\n") + batch;
        // Mode 0 shows a box. Other modes hand the text to onInfo and to the fix window together
        // with the version.
        if (Mode == 0) {
            m_env.ask().message(message);
        } else {
            info = message;
            if (onInfo)
                onInfo();
            if (openFixWindow)
                openFixWindow(QStringLiteral("TO FIX ON UPDATE SERVER") + message, fields.version);
        }
        silenced = true;
        m_env.write(message);
        m_env.write(QStringLiteral("executed."));
    };
    const auto attempt = [&](auto &&step) {
        try {
            step();
        } catch (const std::exception &e) {
            handle(e);
        }
    };

    // An EXE row whose file is not fetched fails outright: no batch runs and nothing is marked.
    // This covers a missing downloader, a false result or an exception.
    if (fields.type == u"EXE") {
        bool fetched = false;
        attempt([&] { fetched = m_env.download && m_env.download(fields.module); });
        if (!fetched) {
            ++m_failedRuns;
            return false;
        }
    } else if (fields.type == u"DLLOCX") {
        // A DLLOCX download's result is ignored.
        attempt([&] { if (m_env.download) m_env.download(update::ComponentPath(fields.module)); });
    }

    // Resetting success keeps a DLLOCX download error from failing the script itself.
    success = true;
    if (!fields.script.isEmpty()) {
        // RunStatus is set in the local store before any batch runs, only for local runs.
        if (index == 0)
            attempt([&] {
                m_env.local->execute(QStringLiteral("Update Build_File.dbo.DBUpdates set RunStatus ='1' where version = ")
                                     + authoring::sqlLiteral(fields.version));
            });
        db::Connection &conn = index == 2 ? *m_env.server : *m_env.local;
        TokenWalker walker(prepareScriptText(fields.script), BatchSeparator);
        while (walker.hasMore()) {
            batch = walker.next().toString();
            m_env.write(QStringLiteral("Executing update script. VER:") + fields.version + QStringLiteral("  ") + batch);
            if (batch.startsWith(QLatin1String("USE "))) {
                // "USE [patient_data]" with CR LF yields "patient_data", which then becomes the
                // connection's default database.
                QString name = textfile::trimBlanks(batch.mid(3));
                name.remove(u'[').remove(u']').remove(QStringLiteral("\r\n"));
                attempt([&] { conn.execute(batch); });
                attempt([&] { conn.setDefaultDatabase(name); });
            }
            attempt([&] { conn.execute(batch); });
        }
        // A run that ended with a batch error says so ('0'), so that it stays apart from one
        // that started and never finished (Success still NULL).
        if (success || index == 0) {
            const QString mark = success ? QStringLiteral("1") : QStringLiteral("0");
            attempt([&] {
                m_env.local->execute(QStringLiteral("Update Build_File.dbo.DBUpdates set success ='") + mark
                                     + QStringLiteral("' where version = ") + authoring::sqlLiteral(fields.version));
            });
        }
    }
    if (!success)
        ++m_failedRuns;
    // Only local runs call unload.
    if (index == 0)
        unload();
    return success;
}

bool DoUpdate::cmdSaveUpdate(int index)
{
    // Index 0 saves to the server store, 1 to the local store, and 2 and 3 to the script files.
    if (index < 0 || index > 3)
        return false;
    if (index == 1)
        m_env.write(QStringLiteral("Getting update: ") + fields.id + u' ');
    // The script is stored with quotes turned to grave accents.
    const QString script = toGraveAccents(fields.script);
    try {
        switch (index) {
        case 0: saveToServer(script); break;
        case 1: saveToLocal(script); break;
        default: saveToFiles(index, script); break;
        }
    } catch (const VersionRefused &e) {
        // The author can correct the version at once: said where the window is, and logged.
        m_env.write(e.description());
        // Only Mode 0 shows a version refusal in a box. Every other failure is only logged, and
        // `fields` stays loaded.
        if (Mode == 0)
            m_env.ask().message(e.description());
        return false;
    } catch (const std::exception &e) {
        m_env.write(errorDescription(e));
        return false;
    }
    unload();
    return true;
}

// Version and DateTime are left to the callers, which set them differently.
void DoUpdate::setStoredFields(db::Recordset &rs, const QString &script) const
{
    rs.setField(QStringLiteral("TYPE"), fields.type);
    rs.setField(QStringLiteral("Module"), fields.module);
    rs.setField(QStringLiteral("Description"), fields.description);
    rs.setField(QStringLiteral("Script"), script);
    rs.setField(QStringLiteral("BY"), fields.by);
}

void DoUpdate::saveToServer(const QString &script)
{
    db::Connection &server = *m_env.server;
    const auto insert = [&] {
        server.execute(QStringLiteral("Insert into Updates.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  "
                                      "VALUES (?,getdate(),?,?,?,?,?)"),
                       {fields.version, fields.type, fields.module, fields.description, script, fields.by});
    };
    // With no id the server assigns one on insert. If the duplicate query fails, the script is
    // inserted anyway.
    if (fields.id.isEmpty()) {
        // A new script: the whole text decides whether the server has it already. The server's
        // comparison may ignore letter case and trailing blanks, so its candidates are compared
        // here once more, exactly.
        bool exists = false;
        try {
            const db::ResultSet same =
                server.query(QStringLiteral("SELECT  ID, Script FROM Updates.dbo.DBUpdates where convert(varchar(max),Script)=?"),
                             {script});
            for (const auto &row : same.rows)
                exists = exists || db::fieldText(row.value(1)) == script;
        } catch (const std::exception &) {
            // Without the check the script is stored anyway.
        }
        if (exists)
            m_env.write(QStringLiteral("already exists "));
        else
            insert();
        return;
    }
    db::Recordset rs = server.openRecordset(
        QStringLiteral("SELECT   * FROM Updates.dbo.DBUpdates where id=") + authoring::sqlLiteral(fields.id),
        db::CursorType::Dynamic, db::LockType::Optimistic);
    // An id the server does not have is inserted as a new row, and the server gives it its own id.
    if (rs.eof()) {
        insert();
        return;
    }
    rs.setField(QStringLiteral("Version"), fields.version);
    setStoredFields(rs, script);
    rs.update();
}

void DoUpdate::saveToLocal(const QString &script)
{
    db::Connection &local = *m_env.local;
    // A script copied from the update server is kept under its master number (txtUpdateID).
    // A new script, or a local row opened in the window, is kept under the version the window
    // shows, which no other local script may have: the runner and the status read scripts by
    // version.
    const bool openedRow = !m_loadedLocalId.isEmpty() && fields.id == m_loadedLocalId;
    // A server script's number becomes the local Version. For example, id 1234 creates or updates
    // the local row with Version 1234.
    if (!fields.id.isEmpty() && !openedRow) {
        db::Recordset rs = local.openRecordset(
            QStringLiteral("SELECT   * FROM Build_File.dbo.DBUpdates where Version=") + authoring::sqlLiteral(fields.id),
            db::CursorType::Dynamic, db::LockType::Optimistic);
        if (rs.eof()) {
            rs.addNew();
            rs.setField(QStringLiteral("Version"), fields.id);
        }
        rs.setField(QStringLiteral("DateTime"), platform::clock().now());
        setStoredFields(rs, script);
        rs.update();
        return;
    }
    const QString version = fields.version.trimmed();
    if (version.isEmpty())
        throw VersionRefused(QStringLiteral("The script has no version: type its number in the version box before saving it "
                                            "in the local store."));
    const db::ResultSet same =
        local.query(QStringLiteral("SELECT ID FROM Build_File.dbo.DBUpdates where Version=?"), {version});
    // Any row holding this version refuses the save, unless it is the row opened in the window.
    for (const db::Row &row : same.rows) {
        const QString id = db::fieldText(row.value(0));
        if (!openedRow || id != m_loadedLocalId)
            throw VersionRefused(QStringLiteral("Version %1 is already used by another script of the local store (ID %2): "
                                                "give this script another version.")
                                     .arg(version, id));
    }
    // When no row is opened, ID 0 is asked for, so the recordset comes back empty and a new row is
    // added, unless a row with ID 0 exists.
    db::Recordset rs = local.openRecordset(
        QStringLiteral("SELECT   * FROM Build_File.dbo.DBUpdates where ID=")
            + authoring::sqlLiteral(openedRow ? m_loadedLocalId : QStringLiteral("0")),
        db::CursorType::Dynamic, db::LockType::Optimistic);
    if (rs.eof())
        rs.addNew();
    rs.setField(QStringLiteral("Version"), version);
    rs.setField(QStringLiteral("DateTime"), platform::clock().now());
    setStoredFields(rs, script);
    rs.update();
}

void DoUpdate::saveToFiles(int index, const QString &script)
{
    // Writes go to the injected files when set, otherwise to the program folder's.
    ScriptFiles &out = files ? *files : m_programFolderFiles;
    // Index 2 writes each script's insert statement to its own file, named by id, and also appends
    // it to ALLScriptsInsert.txt. Index 3 appends the script and its insert statement to the two
    // shared files.
    if (index == 2) {
        const QString statement = authoring::insertStatement(fields, script, QStringLiteral(" "));
        out.writeScriptFile(fields.id, statement);
        out.append(ScriptFiles::AllScriptsInsert, statement);
        return;
    }
    out.append(ScriptFiles::AllScripts, script + QStringLiteral("\r\nGO\r\n"));
    // The text as stored: replaying the file gives back the very script, not one with a GO
    // line more.
    out.append(ScriptFiles::AllScriptsInsert, authoring::insertStatement(fields, script, QStringLiteral("   ")));
}

void DoUpdate::proposeVersion()
{
    try {
        // Reads the highest ID through the server connection and proposes one more: 417 gives
        // "418". On failure the error is logged and the version is left as it was.
        const QVariant vr = m_env.server->scalar(QStringLiteral("SELECT  max(ID) as VR FROM Build_File.dbo.DBUpdates"));
        fields.version = QString::number(qint64(Val(vr.toString())) + 1);
    } catch (const std::exception &e) {
        m_env.write(errorDescription(e));
    }
}

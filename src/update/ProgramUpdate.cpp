#include "update/ProgramUpdate.h"

#include "app/SharedState.h"
#include "config/ConfigError.h"
#include "config/NextToken.h"
#include "config/SharedConnection.h"
#include "config/WriteLog.h"
#include "config/TextFile.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/OutputFile.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFolder.h"
#include "update/HttpDownload.h"
#include "update/ManifestPath.h"
#include "update/NumberedBackups.h"
#include "update/StartedScripts.h"
#include "update/UpdateListTrust.h"
#include "update/UpdateServerSettings.h"

#include <QCoreApplication>
#include <QFile>

namespace update {

namespace {

const QString ManifestRemotePath = QStringLiteral("launcher\\updates.txt");
// Every check keeps the copy it replaces; these many of the newest are enough to go back.
constexpr int ManifestBackups = 10;

bool isBlank(const QString &line)
{
    for (const QChar c : line)
        if (c != u' ')
            return false;
    return true;
}

QString idOf(const QString &line)
{
    const qsizetype bar = line.indexOf(u'|');
    return bar < 0 ? line : line.left(bar);
}

void letEventsRun() { QCoreApplication::processEvents(); }

// A line's size= is the exact size of what it fetches.
DownloadSize sizeOf(const QString &line)
{
    const qint64 size = manifestSize(line);
    return {size, size >= 0};
}

} // namespace

ProgramUpdate::ProgramUpdate(UpdateView *view) : m_view(view ? view : &m_noView) {}

QString ProgramUpdate::ledgerPath() { return platform::programFolder() + QStringLiteral("/InstalledUpdates.txt"); }
QString ProgramUpdate::manifestPath() { return platform::programFolder() + QStringLiteral("/updates.txt"); }

bool ProgramUpdate::isLauncherPath(const QString &path)
{
    QString p = path.trimmed().toLower();
    p.replace(u'/', u'\\');
    // On Linux the launcher's executable carries no ".exe".
    return p == QLatin1String("launcher\\norvixlauncher.exe") || p == QLatin1String("launcher\\norvixlauncher");
}

void ProgramUpdate::LoadInstalledUpdates()
{
    List1.clear();
    m_installed.clear();
    txtInstalledIDs = QStringLiteral("|");
    txtInstalledVer.clear();
    for (const QString &line : textfile::readLinesCreating(ledgerPath())) {
        if (isBlank(line))
            continue;
        List1.append(line);
        const QString id = idOf(line);
        m_installed.insert(id);
        txtInstalledIDs += id + u'|';
    }
    if (!List1.isEmpty())
        txtInstalledVer = idOf(List1.first());
    m_view->listsChanged();
}

void ProgramUpdate::LoadManifest()
{
    fraInfoVisible = false;
    // Line by line: only what is listed is kept, whatever the size of the list.
    textfile::forEachLineCreating(manifestPath(), [this](const QString &line) {
        if (isBlank(line))
            return;
        if (chkScriptsOnly && !line.contains(QLatin1String("|SCRIPT|")))
            return;
        if (isInstalled(idOf(line)))
            return;
        List2.append(line);
    });
    if (List2.isEmpty()) {
        fraInfoVisible = true;
        lblINFO = QStringLiteral("No new updates.");
        lblUpdatesAvailVisible = false;
    } else {
        lblUpdatesAvailVisible = true;
    }
    m_view->listsChanged();
}

void ProgramUpdate::MarkInstalled(UpdateList list, int Index, const QString &Note)
{
    const QString line = listOf(list).at(Index);
    prependToLedger(line + u' ' + Note);
    LoadInstalledUpdates();
    if (list == UpdateList::New) {
        List2.removeAt(Index);
        m_view->listsChanged();
    }
}

void ProgramUpdate::prependToLedger(const QString &entry)
{
    QFile f(ledgerPath());
    if (!f.open(QIODevice::ReadOnly))
        throw ConfigError(f.errorString());
    const QByteArray previous = f.readAll();
    f.close();
    // Replaced whole: a program stopped half-way leaves the old ledger or the new one, never a
    // cut one that would have every update applied again.
    const QString error = platform::writeInstalledFile(
        ledgerPath(), platform::programFolder(), (entry + QStringLiteral("\r\n")).toLatin1() + previous + "\r\n");
    if (!error.isEmpty())
        throw ConfigError(error);
    // Recorded (or disregarded): no longer an update that was cut short.
    started::clear(idOf(entry));
}

void ProgramUpdate::GetUpdates()
{
    m_view->enableUpdateButtons(false);
    List2.clear();
    const bool fetched = HttpGetFile(ManifestRemotePath, true, QByteArray(), nullptr, {updateServer().manifestLimit, false});
    // "No new updates." would be a false all-clear when the server was never asked.
    const QString server = updateServer().txtip.trimmed();
    QString notice = fetched               ? QString()
        : lastFailureIsLocal() ? QStringLiteral("The update list from %1 could not be saved: %2.").arg(server, lastFailure())
        : sessionOpen() ? QStringLiteral("The update server %1 did not give the update list: %2").arg(server, lastFailure())
                        : QStringLiteral("The update server %1 could not be reached: %2").arg(server, lastFailure());
    // Where the server is set helps only when the server is the cause.
    if (!fetched && !lastFailureIsLocal())
        notice += (notice.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + WhereServerIsSet;
    if (!fetched)
        failures.append(notice);
    if (fetched)
        keepNewestBackups(manifestPath(), ManifestBackups);
    trust = checkUpdateList(ManifestRemotePath, manifestPath(), fetched);
    if (trust.refused()) {
        // Nothing of a list that is not trusted is listed, so nothing of it can be applied.
        failures.append(trust.message);
        fraInfoVisible = true;
        lblINFO = trust.message;
        lblUpdatesAvailVisible = false;
        m_view->listsChanged();
    } else {
        LoadManifest();
    }
    reportInterrupted();
    if (!fetched) {
        fraInfoVisible = true;
        // The kept list may have been refused as well; both are for the administrator to act on.
        lblINFO = trust.refused() ? notice + u'\n' + trust.message : notice;
        m_view->listsChanged();
    }
    m_view->enableUpdateButtons(true);
}

void ProgramUpdate::reportInterrupted()
{
    for (const QString &line : started::lines()) {
        const QString id = idOf(line);
        if (isInstalled(id)) {
            started::clear(id);   // recorded just before the program was stopped
            continue;
        }
        const QString text = started::interruptedText(id);
        WriteLog(text);
        m_view->logFront(text);
        failures.append(text);
    }
}

QString ProgramUpdate::downloadFailed() const
{
    return QStringLiteral("Download failed: ") + m_line + QStringLiteral(" (") + lastFailure() + u')';
}

UpdateOutcome ProgramUpdate::finish(UpdateOutcome outcome)
{
    m_view->enableUpdateButtons(true);
    m_view->showPlsWait(false);
    m_view->busyPointer(false);
    return outcome;
}

UpdateOutcome ProgramUpdate::ProcessUpdate(int Index, UpdateList list, bool Apply)
{
    m_view->enableUpdateButtons(false);
    m_view->showPlsWait(true);
    const QStringList &source = listOf(list);
    if (Index < 0 || Index >= source.size())
        return finish(UpdateOutcome::Ignored);

    try {
        m_line = source.at(Index);
        QString rest = m_line;
        m_id = NextToken(rest, QStringLiteral("|"));
        NextToken(rest, QStringLiteral("|"));
        NextToken(rest, QStringLiteral("|"));
        const QString kind = NextToken(rest, QStringLiteral("|"));
        // A file name never ends in a blank; a five-field line taken from the ledger does.
        const QString path = NextToken(rest, QStringLiteral("|")).trimmed();
        if (kind != QLatin1String("FILE") && kind != QLatin1String("SCRIPT"))
            return finish(UpdateOutcome::Ignored);

        QString why;
        QString target = localTarget(path, &why);
        const QByteArray sha256 = manifestSha256(m_line);
        // The signature vouches for the line; only the hash vouches for what the line fetches.
        if (!target.isEmpty() && sha256.isEmpty() && signaturesRequired()) {
            target.clear();
            why = QStringLiteral("a signed update list must give the file's sha256=");
        }
        if (target.isEmpty()) {
            const QString text = QStringLiteral("Refused ") + printablePath(m_line) + QStringLiteral(": ") + why + u'.';
            WriteLog(text);
            m_view->logFront(text);
            failures.append(text);
            return finish(UpdateOutcome::Refused);
        }

        if (kind == QLatin1String("FILE")) {
            if (!HttpGetFile(path, true, sha256, nullptr, sizeOf(m_line))) {
                // Not recorded: the next check offers it again.
                failures.append(downloadFailed());
                return finish(UpdateOutcome::DownloadFailed);
            }
            const bool restart = isLauncherPath(path);
            MarkInstalled(list, Index, QString());
            finish(UpdateOutcome::Recorded);
            if (restart) {
                QString error;
                if (!platform::processLauncher().startDetached(target, {}, platform::WindowStyle::Minimised,
                                                               QString(), &error)) {
                    // Ending without a launcher to come back to would leave the user with nothing.
                    WriteLog(error + u' ' + target);
                    failures.append(error + u' ' + target);
                    return UpdateOutcome::Recorded;
                }
                m_view->endProgram();
                return UpdateOutcome::Restarting;
            }
            return UpdateOutcome::Recorded;
        }
        return runScript(Index, list, Apply, path, target, sha256);
    } catch (const std::exception &e) {
        failures.append(QString::fromUtf8(e.what()) + QStringLiteral(": ") + m_line);
        GetUpdates();
        m_view->enableUpdateButtons(true);
        m_view->showPlsWait(false);
        m_view->busyPointer(false);
        return UpdateOutcome::Failed;
    }
}

UpdateOutcome ProgramUpdate::runScript(int Index, UpdateList list, bool Apply, const QString &path,
                                       const QString &target, const QByteArray &sha256)
{
    if (Apply && !started::lineOf(m_id).isEmpty()) {
        // It may have run already: only the administrator can say.
        const QString text = started::interruptedText(m_id);
        WriteLog(text);
        m_view->logFront(text);
        return finish(UpdateOutcome::Interrupted);
    }
    if (Apply && scriptsMustRun && shared::noDatabase()) {
        failures.append(QStringLiteral("No database: the script was not run: ") + m_line);
        return finish(UpdateOutcome::NotRecorded);
    }
    m_view->logFront(QStringLiteral("Getting script..."));
    letEventsRun();
    const bool fetched = HttpGetFile(path, false, sha256, nullptr, sizeOf(m_line));
    m_view->showPlsWait(true);
    if (!fetched) {
        // Running whatever an earlier fetch left at the target would record a script that
        // never ran.
        failures.append(downloadFailed());
        return finish(UpdateOutcome::DownloadFailed);
    }
    shared::scriptText() = ReadTextFileAt(target);
    m_view->logFront(QStringLiteral("Done getting script..."));

    if (!Apply) {
        m_view->showScript(shared::scriptText());
        return finish(UpdateOutcome::Viewed);
    }

    started::mark(m_line);
    bool scriptError = false;
    // Batches end at "go" and a carriage return, in any letter case.
    TokenWalker batches(shared::scriptText(), QStringLiteral("go\r"));
    shared::scriptText().clear();
    while (batches.hasMore()) {
        const QString batch = batches.next().toString();
        m_view->logFront(batch);
        // What follows the last "go" is often only the line end: nothing to run.
        if (!shared::noDatabase() && !batch.trimmed().isEmpty()) {
            try {
                shared::connection().openRecordset(batch, db::CursorType::Dynamic, db::LockType::Optimistic);
            } catch (const db::DbError &e) {
                const bool goOn = platform::dialogs().yesNo(
                    QStringLiteral("Error running script. Continue running rest of script? , Error ") + e.description()
                    + QStringLiteral(" SQL: ") + batch + QStringLiteral(" ."));
                if (!goOn) {
                    started::clear(m_id);   // the operator stopped it: a decision, not an interruption
                    failures.append(QStringLiteral("Script stopped at a failing batch: ") + m_line);
                    return finish(UpdateOutcome::Stopped);
                }
                m_view->busyPointer(true);
                scriptError = true;
            }
        }
        letEventsRun();
    }
    started::pauseBeforeRecord();
    if (scriptError && !platform::dialogs().yesNo(QStringLiteral("Script has errors, mark as updated?"))) {
        started::clear(m_id);
        failures.append(QStringLiteral("Script had errors and was not recorded: ") + m_line);
        return finish(UpdateOutcome::NotRecorded);
    }
    MarkInstalled(list, Index, QString());
    return finish(UpdateOutcome::Recorded);
}

void ProgramUpdate::ApplyAllUpdates()
{
    for (int i = int(List2.size()) - 1; i >= 0; --i)
        if (ProcessUpdate(i, UpdateList::New, true) == UpdateOutcome::Restarting)
            return;
}

} // namespace update

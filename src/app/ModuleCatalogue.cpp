#include "app/ModuleCatalogue.h"

#include "platform/DataDir.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct GroupShape {
    const char *frame;
    const char *caption;
    int buttons;
};

// The launcher's groups, in the order their buttons are numbered.
const GroupShape kGroups[] = {
    {"Frame3", "Utilities", 3},
    {"fraUtils", "Admin", 7},
    {"fraAccounting", "Finance", 2},
    {"fraBilling", "Billing", 4},
    {"fraAuxiliaryServices", "Auxiliary Services", 3},
    {"fraNurse", "Nurse Clinical", 14},
    {"fraPatientServices", "Patient Services", 4},
    {"fraRegistration", "Registration", 6},
    {"fraLIS", "Laboratory", 4},
    {"fraRIS", "Radiology", 10},
    {"fraHR", "Human Resources", 4},
    {"fraInventory", "Pharmacy && Inventory", 6},
    {"fraReports", "Administrative Reporting", 2},
    {"fraRecords", "Records", 3},
    {"outside", "", 1},
};

const QString kFileName = QStringLiteral("modules.txt");

} // namespace

int ModuleCatalogue::buttonCount() const
{
    int n = 0;
    for (const auto &g : groups)
        n += int(g.buttons.size());
    return n;
}

ModuleCatalogue ModuleCatalogue::parse(const QString &text, const QString &source)
{
    ModuleCatalogue cat;
    for (const auto &shape : kGroups)
        cat.groups.append({QString::fromLatin1(shape.frame), QString::fromLatin1(shape.caption), shape.buttons, {}});

    ModuleGroup *current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const QString where = QStringLiteral("%1 line %2").arg(source).arg(i + 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString frame = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            for (auto &g : cat.groups)
                if (g.frame.compare(frame, Qt::CaseInsensitive) == 0)
                    current = &g;
            if (!current)
                cat.problems.append(QStringLiteral("%1: unknown group [%2]").arg(where, frame));
            continue;
        }
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const QString caption = (bar < 0 ? line : line.left(bar)).trimmed();
        if (bar < 0 || caption.isEmpty()) {
            cat.problems.append(QStringLiteral("%1: expected \"caption | tag\": %2").arg(where, line));
            continue;
        }
        if (!current) {
            cat.problems.append(QStringLiteral("%1: button outside any group: %2").arg(where, line));
            continue;
        }
        if (current->buttons.size() >= current->expected) {
            cat.problems.append(QStringLiteral("%1: group [%2] holds only %3 buttons: %4")
                                    .arg(where, current->frame).arg(current->expected).arg(caption));
            continue;
        }
        current->buttons.append({caption, line.mid(bar + 1).trimmed()});
    }
    for (const auto &g : cat.groups)
        if (g.buttons.size() < g.expected)
            cat.problems.append(QStringLiteral("%1: group [%2] has %3 of its %4 buttons")
                                    .arg(source, g.frame).arg(g.buttons.size()).arg(g.expected));
    return cat;
}

ModuleCatalogue ModuleCatalogue::load()
{
    QString path = QDir(platform::programFolder()).filePath(kFileName);
    if (!QFileInfo::exists(path))
        path = QDir(platform::dataDir()).filePath(kFileName);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ModuleCatalogue cat = parse(QString(), path);
        cat.problems.prepend(QStringLiteral("The module catalogue %1 cannot be read: %2").arg(path, f.errorString()));
        return cat;
    }
    return parse(QString::fromUtf8(f.readAll()), path);
}

void ReplaceString(QString &SourceStr, const QString &ReplaceWhat, const QString &ReplaceWith)
{
    if (ReplaceWhat.isEmpty() || !SourceStr.contains(ReplaceWhat, Qt::CaseInsensitive))
        return;
    if (ReplaceWith.contains(ReplaceWhat, Qt::CaseInsensitive)) {
        // Replacing again and again would never end: each occurrence is replaced once.
        SourceStr.replace(ReplaceWhat, ReplaceWith, Qt::CaseInsensitive);
        return;
    }
    // The leftmost occurrence is replaced first and the search starts again from the left, so
    // a replacement can join a new occurrence with the text before it ("aabb" -> "ab" -> "").
    // Rather than searching the whole text again after each replacement, the text is moved
    // unit by unit into `done`, which never holds an occurrence: an occurrence shows up as
    // the end of `done`, and its replacement goes back in front of the unread text, where
    // it is read again with whatever follows it.
    const qsizetype n = ReplaceWhat.size();
    QString done;
    done.reserve(SourceStr.size());
    QString again;   // replacement text still to be read, last unit first
    qsizetype next = 0;
    while (!again.isEmpty() || next < SourceStr.size()) {
        if (!again.isEmpty()) {
            done.append(again.back());
            again.chop(1);
        } else {
            done.append(SourceStr.at(next++));
        }
        if (done.size() >= n && QStringView(done).right(n).compare(ReplaceWhat, Qt::CaseInsensitive) == 0) {
            done.chop(n);
            for (qsizetype k = ReplaceWith.size(); k-- > 0;)
                again.append(ReplaceWith.at(k));
        }
    }
    SourceStr = done;
}

QString ModuleCommand(const QString &caption, const QString &tag)
{
    if (!tag.isEmpty())
        return QStringLiteral("\\..\\") + tag;
    QString command = QStringLiteral("\\..\\") + caption + QLatin1Char('\\') + caption + QStringLiteral(".exe");
    ReplaceString(command, QStringLiteral("&"), QString());
    return command;
}

QString ModuleProgramPath(const QString &programFolder, const QString &command)
{
    QString path = programFolder + QLatin1Char('\\') + command;
#ifndef Q_OS_WIN
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo(path).isFile() && path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        const QString bare = path.left(path.size() - 4);
        if (QFileInfo(bare).isFile())
            return QDir::cleanPath(bare);
    }
#endif
    return QDir::cleanPath(path);
}

bool ModuleExists(const QString &programFolder, const QString &command)
{
    return QFileInfo(ModuleProgramPath(programFolder, command)).isFile();
}

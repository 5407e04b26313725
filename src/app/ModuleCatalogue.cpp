#include "app/ModuleCatalogue.h"

#include "platform/DataDir.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringTokenizer>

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

// Takes the file line by line, so that only the groups and the first problems are kept.
class ModuleCatalogue::Reader {
public:
    explicit Reader(QString source) : m_source(std::move(source))
    {
        for (const auto &shape : kGroups)
            m_cat.groups.append({QString::fromLatin1(shape.frame), QString::fromLatin1(shape.caption), shape.buttons, {}});
    }

    // `text` makes the problem's line; past the first problems only the count is kept, and the
    // line is not even made.
    template <class Text>
    void problem(Text text)
    {
        if (m_cat.problems.size() < kShownProblems)
            m_cat.problems.append(text());
        else
            ++m_cat.moreProblems;
    }

    void overlong(qint64 number)
    {
        problem([&] { return QStringLiteral("%1 line %2: longer than %3 bytes").arg(m_source).arg(number).arg(kMaxLineBytes); });
    }

    void line(QStringView raw, qint64 number)
    {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            return;
        // Only a problem needs the place: building it for every good line would cost more than the line.
        const auto where = [&] { return QStringLiteral("%1 line %2").arg(m_source).arg(number); };
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QStringView frame = line.mid(1, line.size() - 2).trimmed();
            m_current = nullptr;
            for (auto &g : m_cat.groups)
                if (g.frame.compare(frame, Qt::CaseInsensitive) == 0)
                    m_current = &g;
            if (!m_current)
                problem([&] { return QStringLiteral("%1: unknown group [%2]").arg(where(), frame); });
            return;
        }
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const QStringView caption = (bar < 0 ? line : line.left(bar)).trimmed();
        if (bar < 0 || caption.isEmpty()) {
            problem([&] { return QStringLiteral("%1: expected \"caption | tag\": %2").arg(where(), line); });
            return;
        }
        if (!m_current) {
            problem([&] { return QStringLiteral("%1: button outside any group: %2").arg(where(), line); });
            return;
        }
        if (m_current->buttons.size() >= m_current->expected) {
            problem([&] {
                return QStringLiteral("%1: group [%2] holds only %3 buttons: %4")
                    .arg(where(), m_current->frame).arg(m_current->expected).arg(caption);
            });
            return;
        }
        m_current->buttons.append({caption.toString(), line.mid(bar + 1).trimmed().toString()});
    }

    ModuleCatalogue finish()
    {
        for (const auto &g : std::as_const(m_cat.groups))
            if (g.buttons.size() < g.expected)
                problem([&] {
                    return QStringLiteral("%1: group [%2] has %3 of its %4 buttons")
                        .arg(m_source, g.frame).arg(g.buttons.size()).arg(g.expected);
                });
        return std::move(m_cat);
    }

private:
    QString m_source;
    ModuleCatalogue m_cat;
    ModuleGroup *m_current = nullptr;
};

ModuleCatalogue ModuleCatalogue::parse(const QString &text, const QString &source)
{
    Reader reader(source);
    qint64 number = 0;
    for (const QStringView line : QStringTokenizer(text, QLatin1Char('\n')))
        reader.line(line, ++number);
    return reader.finish();
}

namespace {

QString cataloguePath()
{
    const QString path = QDir(platform::programFolder()).filePath(kFileName);
    return QFileInfo::exists(path) ? path : QDir(platform::dataDir()).filePath(kFileName);
}

} // namespace

ModuleCatalogue ModuleCatalogue::load()
{
    const QString path = cataloguePath();
    Reader reader(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        reader.problem([&] { return QStringLiteral("The module catalogue %1 cannot be read: %2").arg(path, f.errorString()); });
        return reader.finish();
    }
    QByteArray buffer(kMaxLineBytes + 2, Qt::Uninitialized);
    qint64 number = 0;
    bool inLongLine = false;   // the rest of a line already reported as too long
    for (;;) {
        const qint64 n = f.readLine(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        const bool ended = buffer.at(n - 1) == '\n';
        if (inLongLine) {
            inLongLine = !ended;
            continue;
        }
        ++number;
        if (!ended && !f.atEnd()) {
            reader.overlong(number);
            inLongLine = true;
            continue;
        }
        QByteArrayView bytes(buffer.constData(), ended ? n - 1 : n);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        reader.line(QString::fromUtf8(bytes), number);
    }
    return reader.finish();
}

const ModuleCatalogue &ModuleCatalogue::current()
{
    struct Cached {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        ModuleCatalogue catalogue;
    };
    static Cached cached;
    const QString path = cataloguePath();
    const QFileInfo info(path);
    if (cached.path != path || cached.size != info.size() || cached.modified != info.lastModified()) {
        cached.catalogue = load();
        cached.path = path;
        cached.size = info.size();
        cached.modified = info.lastModified();
    }
    return cached.catalogue;
}

QString ModuleCatalogue::problemText() const
{
    QString text = problems.join(QLatin1Char('\n'));
    if (moreProblems > 0)
        text += QStringLiteral("\n... and %1 more problem%2").arg(moreProblems).arg(moreProblems == 1 ? "" : "s");
    return text;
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

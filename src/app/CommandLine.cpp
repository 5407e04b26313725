#include "app/CommandLine.h"

#include <QMap>
#include <QSet>

CommandLine CommandLine::parse(const QStringList &argv)
{
    CommandLine cl;
    for (int i = 0; i < argv.size(); ++i) {
        const QString &a = argv.at(i);
        if (a == QLatin1String("--app-dir")) {
            if (i + 1 >= argv.size()) {
                cl.error = QStringLiteral("--app-dir needs a folder");
                return cl;
            }
            cl.appDir = argv.at(++i);
        } else if (a.startsWith(QLatin1String("--app-dir="))) {
            cl.appDir = a.mid(10);
        } else if (cl.command.isEmpty() && !a.startsWith(QLatin1String("-"))) {
            cl.command = a;
        } else if (cl.command.isEmpty()) {
            cl.error = QStringLiteral("unknown option: %1").arg(a);
            return cl;
        } else {
            cl.arguments.append(a);
        }
    }
    return cl;
}

namespace commands {

namespace {
struct Registered {
    QString usage;
    HeadlessCommand run;
};
QMap<QString, Registered> &table()
{
    static QMap<QString, Registered> t;
    return t;
}
}

void add(const QString &name, const QString &usage, HeadlessCommand run)
{
    table().insert(name, {usage, std::move(run)});
}

const HeadlessCommand *find(const QString &name)
{
    auto it = table().constFind(name);
    return it == table().constEnd() ? nullptr : &it->run;
}

static QSet<QString> &graphical()
{
    static QSet<QString> names;
    return names;
}

void requireGuiApplication(const QString &name)
{
    graphical().insert(name);
}

bool needsGuiApplication(const QString &name)
{
    return graphical().contains(name);
}

QString usage()
{
    QString text = QStringLiteral("usage: norvix-studio [--app-dir DIR] [COMMAND ...]\n"
                                  "  (no command)   run the console\n"
                                  "  demo DIR [--no-gui]   make DIR a program folder with the sample hospital (kept when it is one) and run the console on it\n");
    for (auto it = table().constBegin(); it != table().constEnd(); ++it)
        text += QStringLiteral("  %1\n").arg(it->usage);
    return text;
}

} // namespace commands

/*
 * Parses the program's command line and keeps a name-keyed table of headless commands. parse()
 * takes --app-dir in either form anywhere, the first bare word as the command, and every later
 * token as that command's arguments. Commands registered with add() can be looked up, marked as
 * needing a GUI application and listed in usage(). parseOptions and connectShared are helpers for
 * the commands themselves.
 */
#include "app/CommandLine.h"

#include "config/SharedConnection.h"

#include <QMap>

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
            // mid(10) skips the ten characters of "--app-dir=", so "--app-dir=/x" gives "/x". An
            // empty value is accepted.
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
    bool gui = false;
};
// A function-local static, so the table exists whenever add() is first called.
QMap<QString, Registered> &table()
{
    static QMap<QString, Registered> t;
    return t;
}
}

void add(const QString &name, const QString &usage, HeadlessCommand run)
{
    // insert replaces an earlier command of the same name and resets gui to false, which is why
    // requireGuiApplication must follow add().
    table().insert(name, {usage, std::move(run), false});
}

const HeadlessCommand *find(const QString &name)
{
    auto it = table().constFind(name);
    return it == table().constEnd() ? nullptr : &it->run;
}

void requireGuiApplication(const QString &name)
{
    if (auto it = table().find(name); it != table().end())
        it->gui = true;
}

bool needsGuiApplication(const QString &name)
{
    auto it = table().constFind(name);
    return it != table().constEnd() && it->gui;
}

bool parseOptions(const QStringList &args, const QStringList &flags, const QStringList &valued, Options *out,
                  QTextStream &err)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (flags.contains(a)) {
            out->flags.append(a);
        } else if (valued.contains(a) && i + 1 < args.size()) {
            out->values.insert(a, args.at(++i));
        } else {
            err << (valued.contains(a) ? QStringLiteral("%1 needs a value\n").arg(a) : QStringLiteral("unknown option: %1\n").arg(a));
            return false;
        }
    }
    return true;
}

bool connectShared(QTextStream &err)
{
    OpenDB();
    if (!shared::isConnected()) {
        err << "no database connection (DBServer.txt of " << shared::dbServerPath() << ")\n";
        return false;
    }
    return true;
}

QString usage()
{
    QString text = QStringLiteral("usage: norvix-studio [--app-dir DIR] [COMMAND ...]\n"
                                  "  (no command)   run the console\n"
                                  "  demo DIR [--no-gui]   make DIR a program folder with the sample hospital (kept when it is one) and run the console on it\n");
    // QMap iterates in key order, so the commands follow the built-in lines alphabetically.
    for (auto it = table().constBegin(); it != table().constEnd(); ++it)
        text += QStringLiteral("  %1\n").arg(it->usage);
    return text;
}

} // namespace commands

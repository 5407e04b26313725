#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

// norvix-studio [--app-dir DIR] [COMMAND [ARGS...]]
struct CommandLine {
    QString appDir;          // empty: the executable's folder
    QString command;         // empty: the console
    QStringList arguments;   // what follows the command, --app-dir removed
    QString error;           // a usage error, shown instead of running anything

    static CommandLine parse(const QStringList &argv);   // argv without the program name
};

// Headless commands run a work unit without windows, print what the window would log,
// and return the exit status.
using HeadlessCommand = std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)>;

namespace commands {
void add(const QString &name, const QString &usage, HeadlessCommand run);
const HeadlessCommand *find(const QString &name);
QString usage();
// The command paints (a PDF's fonts): it runs with a GUI application on the offscreen platform.
// Called after add().
void requireGuiApplication(const QString &name);
bool needsGuiApplication(const QString &name);

// A command's options: flags, and options followed by a value.
struct Options {
    QStringList flags;
    QHash<QString, QString> values;
};
// Reads `args`; false, after printing why on `err`, for an unknown option or a missing value.
bool parseOptions(const QStringList &args, const QStringList &flags, const QStringList &valued, Options *out,
                  QTextStream &err);
// Opens the shared connection from the program folder's DBServer.txt; false, after saying so on
// `err`, when there is none.
bool connectShared(QTextStream &err);
}

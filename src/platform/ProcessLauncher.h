#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Normal and Minimised windows both take the focus; Hidden shows nothing.
enum class WindowStyle { Normal, Minimised, Hidden };

// Starts other programs (module programs, the installer, an editor) without waiting for
// them. Tests install a RecordingLauncher: starting real programs is the one thing a test
// must never do.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Returns false and fills *error (when given) if the program could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               WindowStyle style = WindowStyle::Normal,
                               const QString &workingDirectory = QString(),
                               QString *error = nullptr) = 0;
};

// QProcess::startDetached; the window style reaches the started program on Windows only.
class SystemLauncher : public ProcessLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments, WindowStyle style,
                       const QString &workingDirectory, QString *error) override;
};

// Records every start; a program listed in `failing` fails with `failureText`.
class RecordingLauncher : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
        WindowStyle style;
        QString workingDirectory;
    };
    bool startDetached(const QString &program, const QStringList &arguments, WindowStyle style,
                       const QString &workingDirectory, QString *error) override;

    QList<Start> starts;
    QStringList failing;
    QString failureText = QStringLiteral("File not found");
};

ProcessLauncher &processLauncher();
// The caller keeps ownership; nullptr restores the SystemLauncher.
void setProcessLauncher(ProcessLauncher *launcher);

} // namespace platform

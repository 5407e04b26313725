#pragma once

#include <QString>
#include <functional>

namespace site {

enum class CheckStatus {
    Pass,
    Fail,
    NotApplicable,   // holds by nature here: a SQL Server right on the embedded engine, no services enabled
    Skipped,         // could not be tried because a check it needs failed
};

// One line of the doctor's report: what was checked, what was found, and on a failure what
// the administrator does about it.
struct CheckResult {
    QString id;        // stable, for scripts: "connection-file", "server", ...
    QString title;
    CheckStatus status = CheckStatus::Pass;
    QString detail;
    QString remedy;

    bool holds() const { return status == CheckStatus::Pass || status == CheckStatus::NotApplicable; }
};

// A check's outcome; the runner that knows the check names it (id, title).
inline CheckResult passed(const QString &detail) { return {QString(), QString(), CheckStatus::Pass, detail, QString()}; }
inline CheckResult failed(const QString &detail, const QString &remedy)
{
    return {QString(), QString(), CheckStatus::Fail, detail, remedy};
}
inline CheckResult notApplicable(const QString &detail)
{
    return {QString(), QString(), CheckStatus::NotApplicable, detail, QString()};
}

// A check by name: what the report and scripts call it, and how it is run.
template <typename... Args>
struct NamedCheck {
    const char *id;
    const char *title;
    CheckResult (*run)(Args...);

    CheckResult operator()(Args... args) const { return named(run(args...)); }
    CheckResult named(CheckResult r) const
    {
        r.id = QLatin1String(id);
        r.title = QLatin1String(title);
        return r;
    }
    CheckResult skipped(const QString &because) const
    {
        return named({QString(), QString(), CheckStatus::Skipped, because, QString()});
    }
};

using CheckSink = std::function<void(const CheckResult &)>;

// Seconds any one check may wait for a server (login, statement, HTTP, systemctl).
constexpr int CheckTimeoutSeconds = 5;

} // namespace site

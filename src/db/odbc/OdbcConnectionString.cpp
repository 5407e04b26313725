/*
 * Turns a stored connection string into one that an ODBC driver manager accepts.
 * translateConnectionString passes a string that already names a Driver or DSN through
 * passThrough, re-quoting each pair. Otherwise it builds a new string from the server, the
 * credentials, the database and the application name, choosing a Windows SQL Server driver or
 * FreeTDS from the OdbcPlatform it is given. Every value goes through odbcPair or, for FreeTDS,
 * freeTdsPair, which follows the FreeTDS version that currentPlatform reads from the library file
 * itself. currentPlatform keeps that library's path and version in a static from its first call
 * on.
 */
#include "db/odbc/OdbcConnectionString.h"
#include "db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

#include <utility>

namespace db::odbc {

namespace {

// The pieces of a Server value; a piece the value does not hold stays empty.
struct ServerParts {
    QString host;
    QString instance;
    QString port;
};

// "host", "host\instance", "host,port", with an optional "tcp:" in front.
ServerParts splitServer(QString server)
{
    // The prefix goes first, then the port after the comma, then the instance after the backslash,
    // so "tcp:db\inst,1500" gives host "db", instance "inst" and port "1500".
    if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        server = server.mid(4);
    ServerParts parts;
    const int comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        parts.port = server.mid(comma + 1).trimmed();
        server = server.left(comma);
    }
    const int slash = server.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        parts.instance = server.mid(slash + 1).trimmed();
        server = server.left(slash);
    }
    parts.host = server.trimmed();
    return parts;
}

// An empty host, "." and "(local)" in any case all stand for this machine.
bool isLocalAlias(const QString &host)
{
    return host.isEmpty() || host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

// Driver names match without regard to case.
bool hasDriver(const OdbcPlatform &p, const QString &name)
{
    for (const QString &d : p.installedDrivers)
        if (d.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString windowsDriver(const OdbcPlatform &p)
{
    // The first of these, in this order, that the driver manager lists is taken.
    static const char *const preferred[] = {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server",
                                            "SQL Server Native Client 11.0", "SQL Server"};
    for (const char *name : preferred)
        if (hasDriver(p, QLatin1String(name)))
            return QLatin1String(name);
    // Every Windows has the old "SQL Server" driver even when enumeration found nothing.
    return QStringLiteral("SQL Server");
}

bool integratedSecurity(const ConnectionString &cs)
{
    // Either key counts; only SSPI, true or yes (any case, blanks trimmed) turn it on, any other
    // value leaves it off.
    const QString v = cs.value({"Integrated Security", "Trusted_Connection"}).trimmed();
    return v.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

bool namesFreeTds(const QString &driver)
{
    return driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
}

// A negative time-out is written as 0.
QString timeoutPair(int seconds) { return QStringLiteral("Timeout=%1").arg(qMax(0, seconds)); }

QString passThrough(const ConnectionString &cs, const QString &version, int commandTimeoutSeconds)
{
    // Only the Driver value decides whether FreeTDS quoting applies, so a string that names just a
    // DSN is always written in ODBC's form; the Timeout pair is added only for FreeTDS and only
    // when the string has none.
    const bool freeTds = namesFreeTds(cs.value({"Driver"}));
    QStringList out;
    for (const auto &p : cs.pairs())
        out << (freeTds ? freeTdsPair(p.first, p.second, version) : odbcPair(p.first, p.second));
    if (freeTds && !cs.contains(QStringLiteral("Timeout")))
        out << timeoutPair(commandTimeoutSeconds);
    return out.join(QLatin1Char(';'));
}

} // namespace

QString odbcPair(const QString &key, const QString &value)
{
    // Example: "a;b}" holds ';', so it is braced and its brace doubled, giving "k={a;b}}}"; an
    // empty value gives "k={}".
    bool quote = value.isEmpty() || value.front().isSpace() || value.back().isSpace();
    for (QChar c : value) {
        if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('='))
            quote = true;
    }
    if (!quote)
        return key + QLatin1Char('=') + value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return key + QLatin1String("={") + escaped + QLatin1Char('}');
}

QString freeTdsPair(const QString &key, const QString &value, const QString &version)
{
    const QVersionNumber v = QVersionNumber::fromString(version);
    // Every later branch is reached only with a '}' in the value, so the value is non-empty there.
    // For a version before 1.4, "p}w" goes bare as "PWD=p}w", while " p}w" (leading blank) is
    // braced as it stands, its brace not doubled; an unparsable or empty version falls back to
    // odbcPair.
    if (!value.contains(QLatin1Char('}')) || v.isNull() || v >= QVersionNumber(1, 4))
        return odbcPair(key, value);
    const bool plain = !value.contains(QLatin1Char(';')) && !value.front().isSpace() && !value.back().isSpace()
        && value.front() != QLatin1Char('{');
    if (plain)
        return key + QLatin1Char('=') + value;
    if (value.contains(QLatin1String("};")))
        throw DbError(QStringLiteral("The %1 of the connection holds \"};\", which FreeTDS %2 cannot read; "
                                     "FreeTDS 1.4 or later can.").arg(key, version));
    return key + QLatin1String("={") + value + QLatin1Char('}');
}

QString freeTdsVersionOf(const QString &libraryPath)
{
    // Reads the whole file and takes the run of digits and dots right after the first "freetds v";
    // an empty path, a file that cannot be opened or a missing mark gives an empty string.
    QFile f(libraryPath);
    if (libraryPath.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    static const QByteArray mark("freetds v");
    const qsizetype at = bytes.indexOf(mark);
    if (at < 0)
        return QString();
    qsizetype end = at + mark.size();
    while (end < bytes.size() && (QChar::fromLatin1(bytes.at(end)).isDigit() || bytes.at(end) == '.'))
        ++end;
    return QString::fromLatin1(bytes.mid(at + mark.size(), end - at - mark.size()));
}

QString translateConnectionString(const ConnectionString &cs, const OdbcPlatform &platform, int commandTimeoutSeconds)
{
    // A string that names its own Driver or DSN is used with its pairs re-quoted, and none of the
    // server splitting below applies.
    if (cs.contains(QStringLiteral("Driver")) || cs.contains(QStringLiteral("DSN")))
        return passThrough(cs, platform.freeTdsVersion, commandTimeoutSeconds);

    const ServerParts server = splitServer(cs.server());
    auto pair = [&](const QString &key, const QString &value) {
        return platform.windows ? odbcPair(key, value) : freeTdsPair(key, value, platform.freeTdsVersion);
    };
    QStringList out;
    if (platform.windows) {
        const QString driver = windowsDriver(platform);
        out << QStringLiteral("DRIVER={%1}").arg(driver);
        QString target = server.host.isEmpty() ? QStringLiteral("(local)") : server.host;
        // A port wins over an instance: host "db", instance "inst", port "1500" give "tcp:db,1500"
        // and the instance is dropped; a host left empty becomes "(local)".
        if (!server.port.isEmpty())
            target = QStringLiteral("tcp:%1,%2").arg(target, server.port);
        else if (!server.instance.isEmpty())
            target += QLatin1Char('\\') + server.instance;
        out << odbcPair(QStringLiteral("SERVER"), target);
        // Driver 18 encrypts by default; site servers run with their own self-signed certificate.
        if (driver.startsWith(QLatin1String("ODBC Driver")))
            out << QStringLiteral("TrustServerCertificate=yes");
    } else {
        // Elsewhere a registered FreeTDS driver comes first, then the library path found on disk;
        // with neither, no string can be built.
        if (hasDriver(platform, QStringLiteral("FreeTDS")))
            out << QStringLiteral("DRIVER={FreeTDS}");
        else if (!platform.freeTdsLibrary.isEmpty())
            out << pair(QStringLiteral("DRIVER"), platform.freeTdsLibrary);
        else
            throw DbError(QStringLiteral("No ODBC driver for SQL Server is installed (FreeTDS, package tdsodbc)."));
        const QString host = isLocalAlias(server.host) ? QStringLiteral("localhost") : server.host;
        // With an instance and no port the instance goes into SERVER for FreeTDS to resolve;
        // otherwise SERVER holds the host and PORT the given port, or 1433.
        if (!server.instance.isEmpty() && server.port.isEmpty()) {
            // FreeTDS asks the server's browser service for the instance's port.
            out << pair(QStringLiteral("SERVER"), host + QLatin1Char('\\') + server.instance);
        } else {
            out << pair(QStringLiteral("SERVER"), host);
            out << pair(QStringLiteral("PORT"), server.port.isEmpty() ? QStringLiteral("1433") : server.port);
        }
        out << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    }

    // Integrated security applies only when no user is present at all; a user key, even with an
    // empty value, leads to UID and PWD instead.
    if (integratedSecurity(cs) && cs.user().isNull()) {
        out << QStringLiteral("Trusted_Connection=yes");
    } else {
        if (!cs.user().isNull())
            out << pair(QStringLiteral("UID"), cs.user());
        if (!cs.password().isNull())
            out << pair(QStringLiteral("PWD"), cs.password());
    }
    if (!cs.database().isEmpty())
        out << pair(QStringLiteral("DATABASE"), cs.database());
    const QString app = cs.value({"Application Name", "APP"});
    if (!app.isEmpty())
        out << pair(QStringLiteral("APP"), app);
    // Last, so that no brace-quoted value ends the string: FreeTDS 1.3 keeps the closing
    // brace of a last value as part of it.
    if (!platform.windows)
        out << timeoutPair(commandTimeoutSeconds);
    return out.join(QLatin1Char(';'));
}

// On Windows only the flag and the driver list are filled; elsewhere the search of the paths below
// runs once per process and the first existing path wins, with empty strings when none exists.
OdbcPlatform currentPlatform(const QStringList &installedDrivers)
{
    OdbcPlatform p;
#ifdef _WIN32
    p.windows = true;
#else
    static const char *const places[] = {
        "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
        "/usr/lib/i386-linux-gnu/odbc/libtdsodbc.so",   "/usr/lib/arm-linux-gnueabihf/odbc/libtdsodbc.so",
        "/usr/lib/odbc/libtdsodbc.so",                  "/usr/lib64/libtdsodbc.so",
        "/usr/local/lib/libtdsodbc.so",                 "/usr/lib/libtdsodbc.so"};
    // The installed driver does not change while the program runs; reading its version means
    // reading the whole library, so it is done once, not at every connection.
    static const std::pair<QString, QString> found = [] {
        for (const char *place : places)
            if (QFileInfo::exists(QLatin1String(place)))
                return std::make_pair(QString::fromLatin1(place), freeTdsVersionOf(QLatin1String(place)));
        return std::make_pair(QString(), QString());
    }();
    p.freeTdsLibrary = found.first;
    p.freeTdsVersion = found.second;
#endif
    p.installedDrivers = installedDrivers;
    return p;
}

} // namespace db::odbc

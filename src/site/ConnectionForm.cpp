/*
 * Validates, masks and completes the connection string an administrator types for a site, working
 * on the pairs that db::ConnectionString parses. connectionFormProblem runs cheap checks on the
 * raw text before parsing it, and returns the first problem as a sentence, or a null string when
 * the text can be stored. maskedConnectionString rebuilds the text from the parsed pairs with
 * password values hidden. withPassword appends a pwd pair to text typed without one.
 */
#include "site/ConnectionForm.h"

#include "db/ConnectionString.h"

#include <QStringList>

namespace site {

namespace {

bool isPasswordKey(const QString &key)
{
    // Keys are trimmed and compared without case, so " Password " and "PWD" both count as password
    // keys.
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0
        || k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

bool windowsAuthentication(const db::ConnectionString &cs)
{
    // The value is trimmed and compared without case, so "True", " yes " and "sspi" all select
    // Windows authentication. Any other value, or an empty one, does not.
    const QString v = cs.value({"Integrated Security", "Trusted_Connection"}).trimmed();
    return v.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0 || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || v.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString connectionFormProblem(const QString &text)
{
    // The checks run in a fixed order and the first one that fails is reported: empty, too long,
    // control characters, then shape, server, database and credentials after parsing.
    if (text.trimmed().isEmpty())
        return QStringLiteral("the connection string is empty");
    if (text.size() > MaxConnectionStringLength)
        return QStringLiteral("the connection string is longer than %1 characters").arg(MaxConnectionStringLength);
    // Other_Control covers tab, CR and LF, which keeps the accepted string to a single line.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("the connection string holds a line break or another control character");
    bool wellFormed = false;
    const db::ConnectionString cs = db::ConnectionString::parse(text, &wellFormed);
    if (!wellFormed)
        return QStringLiteral("every part of the connection string must be key=value, separated by semicolons");
    if (cs.server().isEmpty())
        return QStringLiteral("the connection string names no Server=");
    if (cs.database().isEmpty())
        return QStringLiteral("the connection string names no database=");
    // Windows authentication needs no user or password, so the checks end here with no problem.
    if (windowsAuthentication(cs))
        return QString();
    if (cs.user().trimmed().isEmpty())
        return QStringLiteral("the connection string names no user (uid=)");
    // The test is isNull rather than isEmpty, so an empty password value is accepted, as the
    // header allows.
    if (cs.password().isNull())
        return QStringLiteral("the connection string has no password (pwd=)");
    return QString();
}

QString maskedConnectionString(const QString &text)
{
    // Rebuilt from the pairs, so a password written in braces or quotes is masked whole.
    const db::ConnectionString cs = db::ConnectionString::parse(text);
    QStringList parts;
    for (const auto &p : cs.pairs())
        parts << p.first + u'=' + (isPasswordKey(p.first) ? QStringLiteral("********") : p.second);
    return parts.join(u';');
}

QString withPassword(const QString &text, const QString &password)
{
    QString out = text.trimmed();
    // Trailing semicolons are dropped so that "a=1;;" becomes "a=1;pwd=..." with no empty part
    // before the added pair.
    while (out.endsWith(u';'))
        out.chop(1);
    return out + QStringLiteral(";pwd=") + password;
}

} // namespace site

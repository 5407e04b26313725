// SET statements: the session options this engine really has, and a clear refusal of the rest.
#include "db/embedded/TSqlRewriter.h"
#include "db/embedded/TokenUtil.h"
#include "db/DbError.h"

#include <QSet>

namespace db::embedded {

namespace {

bool isOnOff(const Token &t) { return t.isWord("ON") || t.isWord("OFF"); }

// SQL Server's own options. Only those this engine honours pass; for the others the statement
// would be accepted and then not obeyed, which is worse than a refusal.
bool isServerOption(const QString &upper)
{
    static const QSet<QString> options = {
        QStringLiteral("ANSI_DEFAULTS"), QStringLiteral("ANSI_NULL_DFLT_OFF"), QStringLiteral("ANSI_NULL_DFLT_ON"),
        QStringLiteral("ANSI_NULLS"), QStringLiteral("ANSI_PADDING"), QStringLiteral("ANSI_WARNINGS"),
        QStringLiteral("ARITHABORT"), QStringLiteral("ARITHIGNORE"), QStringLiteral("CONCAT_NULL_YIELDS_NULL"),
        QStringLiteral("CONTEXT_INFO"), QStringLiteral("CURSOR_CLOSE_ON_COMMIT"), QStringLiteral("DATEFIRST"),
        QStringLiteral("DATEFORMAT"), QStringLiteral("DEADLOCK_PRIORITY"), QStringLiteral("FIPS_FLAGGER"),
        QStringLiteral("FMTONLY"), QStringLiteral("FORCEPLAN"), QStringLiteral("IDENTITY_INSERT"),
        QStringLiteral("IMPLICIT_TRANSACTIONS"), QStringLiteral("LANGUAGE"), QStringLiteral("LOCK_TIMEOUT"),
        QStringLiteral("NOCOUNT"), QStringLiteral("NOEXEC"), QStringLiteral("NUMERIC_ROUNDABORT"),
        QStringLiteral("OFFSETS"), QStringLiteral("PARSEONLY"), QStringLiteral("QUERY_GOVERNOR_COST_LIMIT"),
        QStringLiteral("QUOTED_IDENTIFIER"), QStringLiteral("REMOTE_PROC_TRANSACTIONS"), QStringLiteral("ROWCOUNT"),
        QStringLiteral("SHOWPLAN_ALL"), QStringLiteral("SHOWPLAN_TEXT"), QStringLiteral("SHOWPLAN_XML"),
        QStringLiteral("STATISTICS"), QStringLiteral("TEXTSIZE"), QStringLiteral("TRANSACTION"),
        QStringLiteral("XACT_ABORT")};
    return options.contains(upper);
}

// ON-only options that describe what this engine always does: NULL never equals NULL, a
// double-quoted name is a name, trailing blanks are kept. Scripts from the server set them.
bool alwaysOn(const QString &upper)
{
    return upper == QLatin1String("ANSI_NULLS") || upper == QLatin1String("QUOTED_IDENTIFIER")
        || upper == QLatin1String("ANSI_PADDING");
}

} // namespace

Rewritten TSqlRewriter::rewriteSet(const Statement &s)
{
    Rewritten out;
    out.action = Rewritten::Action::Noop;
    const int n = int(s.size());
    if (n < 2)
        syntaxError(s.first().text);
    const Token &second = s.at(1);
    if (second.kind == TokKind::Variable)
        throw DbError(needsServerMessage(QStringLiteral("A T-SQL variable (SET @...)")));
    if (!second.isName())
        syntaxError(s.first().text);
    if (second.isWord("IDENTITY_INSERT")) {
        // SQLite takes explicit values for an identity column at any time; only check the table's database.
        QStringList parts;
        const int e = parseMultipart(s, 2, &parts);
        if (e == 2)
            syntaxError(second.text);
        if (e >= n || !isOnOff(s.at(e)))
            syntaxError(e < n ? s.at(e).text : s.at(e - 1).text);
        if (e + 1 < n)
            syntaxError(s.at(e + 1).text);
        resolveTable(parts, out);
        return out;
    }
    // SET a, b, c ON|OFF
    QStringList names;
    int i = 1;
    for (;;) {
        if (i >= n || s.at(i).kind != TokKind::Word)
            syntaxError(s.at(i - 1).text);
        const QString upper = s.at(i).text.toUpper();
        if (!isServerOption(upper))
            throw DbError(QStringLiteral("'%1' is not a recognized SET option.").arg(s.at(i).text));
        names.append(upper);
        ++i;
        if (i < n && s.at(i).isSymbol(",")) {
            ++i;
            continue;
        }
        break;
    }
    const bool onOff = i < n && isOnOff(s.at(i));
    for (const QString &name : std::as_const(names)) {
        const bool supported = name == QLatin1String("NOCOUNT") ? onOff
                                                               : alwaysOn(name) && onOff && s.at(i).isWord("ON");
        if (!supported)
            throw DbError(needsServerMessage(QStringLiteral("SET %1%2").arg(name, i < n ? QLatin1Char(' ') + s.at(i).text : QString())));
    }
    if (i + 1 < n)
        syntaxError(s.at(i + 1).text);
    if (names.contains(QLatin1String("NOCOUNT"))) {
        out.action = Rewritten::Action::NoCount;
        out.on = s.at(i).isWord("ON");
    }
    return out;
}

} // namespace db::embedded

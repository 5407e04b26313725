#include "dbupdate/ScriptAuthoring.h"

#include "config/TextFile.h"

namespace authoring {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
const QString GoLine = QStringLiteral("GO\r\n");
}

QString cleanScript(const QString &script)
{
    // Blanks only: a tab or a line break at the ends is part of the text.
    QString text = textfile::trimBlanks(script);
    if (text.startsWith(LineBreak))
        text.remove(0, LineBreak.size());
    if (!text.endsWith(GoLine)) {
        if (!text.endsWith(LineBreak))
            text += LineBreak;
        text += GoLine;
    }
    return text;
}

QString replaceDoubledQuotes(const QString &script)
{
    return QString(script).replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString sqlLiteral(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString insertStatement(const UpdateFields &fields, const QString &script, const QString &gap)
{
    return QStringLiteral("Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES")
        + gap + u'(' + sqlLiteral(fields.version) + QStringLiteral(",getdate(),") + sqlLiteral(fields.type) + QStringLiteral(", ")
        + sqlLiteral(fields.module) + u',' + sqlLiteral(fields.description) + u',' + sqlLiteral(script) + u','
        + sqlLiteral(fields.by) + u')';
}

} // namespace authoring

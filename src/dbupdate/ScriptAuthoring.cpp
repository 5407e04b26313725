#include "dbupdate/ScriptAuthoring.h"

#include "config/TextFile.h"
#include "db/SqlLiteral.h"

namespace authoring {

namespace {
const QString LineBreak = QStringLiteral("\r\n");
const QString GoLine = QStringLiteral("GO\r\n");
// Each statement of an insert-script file is a batch of its own.
const QString BatchEnd = QStringLiteral("\r\nGO");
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
    return db::sqlLiteral(value);
}

QString insertStatement(const UpdateFields &fields, const QString &script, const QString &gap)
{
    // Every value may hold line breaks, and a script holds lines saying GO: written so that a
    // reader cutting the file into batches takes each statement whole.
    const auto value = &db::batchSafeLiteral;
    return QStringLiteral("Insert into Build_File.dbo.DBUpdates (Version,DateTime,TYPE,Module,Description,Script,[BY])  VALUES")
        + gap + u'(' + value(fields.version) + QStringLiteral(",getdate(),") + value(fields.type) + QStringLiteral(", ")
        + value(fields.module) + u',' + value(fields.description) + u',' + value(script) + u','
        + value(fields.by) + u')' + BatchEnd;
}

} // namespace authoring

#include "dbupdate/SchemaJobs.h"

#include "config/TextFile.h"
#include "dbupdate/SchemaStatements.h"
#include "platform/ProgramFolder.h"

#include <QStringList>

QString occupationCodesPath()
{
    return platform::programFolder() + QStringLiteral("/OccupationCodes.txt");
}

bool UploadOccupationCodes(SchemaStatements &s, const QString &path)
{
    QStringList lines;
    try {
        lines = textfile::readLines(path);
    } catch (const std::exception &e) {
        s.report(errorDescription(e) + u' ' + path);
        return false;
    }
    for (const QString &line : lines) {
        const QString code = line.left(5);
        // The codes come from a file anyone may have edited: they travel as parameters, so a
        // description such as "Farmer's helper" is stored as written.
        const QString description = line.mid(5).trimmed();
        s.RunSchemaStatement(QStringLiteral(" insert into build_file.dbo.tbcoOccupation (Code,Description) VALUES(?,?)"),
                             {code, description});
        s.reportFront(QStringLiteral("Adding...") + code + u' ' + description + u'\n');
        s.env().letEventsRun();
    }
    return true;
}

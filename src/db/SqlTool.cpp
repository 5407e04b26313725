#include "db/SqlTool.h"
#include "config/NextToken.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <cmath>

namespace db {

namespace {

const char *const kUsage =
    "usage: norvix-studio [--app-dir DIR] sql [--connect \"CONNECTION STRING\"] \"T-SQL TEXT\"\n"
    "       norvix-studio [--app-dir DIR] sql [--connect \"CONNECTION STRING\"] --file SCRIPT\n"
    "Without --connect the program folder's stored connection (DBServer.txt) is used.\n"
    "Batches are separated by GO on its own line. Each result is printed as tab-separated\n"
    "lines under a header line of column names; NULL prints as an empty field.\n";

struct Options {
    QString connect;
    QString file;
    QString text;
    bool haveText = false;
    bool help = false;
};

// Reads the options; returns an error message, or an empty string when they are usable.
QString parseOptions(const QStringList &args, Options &o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto takeValue = [&](const char *name, QString &into) -> QString {
            const QString prefix = QLatin1String(name) + QLatin1Char('=');
            if (a.startsWith(prefix)) {
                into = a.mid(prefix.size());
                return QString();
            }
            if (i + 1 >= args.size())
                return QStringLiteral("%1 needs a value").arg(QLatin1String(name));
            into = args.at(++i);
            return QString();
        };
        QString problem;
        if (a == QLatin1String("--connect") || a.startsWith(QLatin1String("--connect=")))
            problem = takeValue("--connect", o.connect);
        else if (a == QLatin1String("--file") || a.startsWith(QLatin1String("--file=")))
            problem = takeValue("--file", o.file);
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o.help = true;
        else if (a.startsWith(QLatin1String("--")))
            problem = QStringLiteral("unknown option %1").arg(a);
        else if (o.haveText)
            problem = QStringLiteral("more than one SQL text given");
        else {
            o.text = a;
            o.haveText = true;
        }
        if (!problem.isEmpty())
            return problem;
    }
    if (o.help)
        return QString();
    if (o.haveText == !o.file.isEmpty())
        return QStringLiteral("give either the SQL text or --file, not both or neither");
    return QString();
}

// The characters Windows-1252 puts at 0x80-0x9F; the rest of the range is Latin-1.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

void printResult(Recordset &rs, QTextStream &out)
{
    const int n = rs.fieldCount();
    QStringList line;
    for (int i = 0; i < n; ++i)
        line << rs.fieldName(i);
    out << line.join(QLatin1Char('\t')) << '\n';
    for (; !rs.eof(); rs.moveNext()) {
        line.clear();
        for (int i = 0; i < n; ++i)
            line << formatField(rs.field(i));
        out << line.join(QLatin1Char('\t')) << '\n';
    }
}

} // namespace

QStringList splitBatches(const QString &text)
{
    // Line ends are made LF first so that one delimiter serves both CR LF and LF scripts; a
    // last line of GO without a line break still ends its batch.
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (!normalized.endsWith(QLatin1Char('\n')))
        normalized += QLatin1Char('\n');
    QStringList batches;
    TokenWalker walker(std::move(normalized), QStringLiteral("GO\n"));
    while (walker.hasMore()) {
        const QStringView piece = walker.next();
        if (!piece.trimmed().isEmpty())
            batches << piece.toString();
    }
    return batches;
}

QString decodeScript(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return fromCp1252(body);
}

QString formatField(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return fieldText(value);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        QString s = QString::number(d, 'f', 10);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    case QMetaType::QByteArray:
        return QLatin1String("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    default:
        return value.toString();
    }
}

int runSqlTool(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    const QString problem = parseOptions(args, o);
    if (o.help) {
        out << kUsage;
        return 0;
    }
    if (!problem.isEmpty()) {
        err << "norvix-studio sql: " << problem << '\n' << kUsage;
        err.flush();
        return 2;
    }
    QString script = o.text;
    if (!o.file.isEmpty()) {
        QFile f(o.file);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "norvix-studio sql: cannot read " << o.file << ": " << f.errorString() << '\n';
            err.flush();
            return 2;
        }
        script = decodeScript(f.readAll());
    }

    if (o.connect.isEmpty()) {
        // The console's own connection, so the password never has to be typed.
        try {
            o.connect = StoredConnectionString(platform::programFolder());
        } catch (const std::exception &e) {
            err << "norvix-studio sql: " << e.what() << ' ' << shared::dbServerPath() << '\n';
            err.flush();
            return 1;
        }
    }

    Connection connection;
    bool firstResult = true;
    try {
        connection.open(o.connect);
        for (const QString &batch : splitBatches(script)) {
            Recordset rs = connection.openRecordset(batch);
            if (!rs.isOpen())
                continue;
            if (!firstResult)
                out << '\n';
            firstResult = false;
            printResult(rs, out);
        }
    } catch (const DbError &e) {
        out.flush();
        err << e.description() << '\n';
        err.flush();
        return 1;
    }
    out.flush();
    return 0;
}

} // namespace db

#include "db/SqlTool.h"
#include "config/NextToken.h"
#include "config/SharedConnection.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldText.h"
#include "db/ScriptReader.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <functional>
#include <optional>

namespace db {

namespace {

const char *const kUsage =
    "usage: norvix-studio [--app-dir DIR] sql [--connect \"CONNECTION STRING\"] \"T-SQL TEXT\"\n"
    "       norvix-studio [--app-dir DIR] sql [--connect \"CONNECTION STRING\"] --file SCRIPT\n"
    "Without --connect the program folder's stored connection (DBServer.txt) is used.\n"
    "Batches are separated by GO on its own line. Each result is printed as tab-separated\n"
    "lines under a header line of column names, as its rows come; NULL prints as an empty field.\n"
    "A script is read and run batch by batch; a batch over 256 MB (SQL Server's limit) is refused.\n";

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

// Prints each result of each batch as its rows come, so that a result of millions of rows costs
// the memory of one: a header line of column names, then one tab-separated line per row, and a
// blank line before every result but the first.
class ResultPrinter {
public:
    explicit ResultPrinter(QTextStream &out) : m_out(out) {}
    RowSink sink()
    {
        return RowSink{[this](const QStringList &columns) {
                           if (!m_first)
                               m_out << '\n';
                           m_first = false;
                           m_out << columns.join(QLatin1Char('\t')) << '\n';
                       },
                       [this](const Row &row) {
                           for (qsizetype i = 0; i < row.size(); ++i) {
                               if (i > 0)
                                   m_out << '\t';
                               m_out << formatField(row.at(i));
                           }
                           m_out << '\n';
                       },
                       true};
    }

private:
    QTextStream &m_out;
    bool m_first = true;
};

// A script file's batches, each handed to `run` as it is read. A file that can be read twice is
// read through once first: its encoding is then decided on the whole of it (as decodeScript
// does) and a batch past the limit refuses the script before any of it ran. A pipe is read
// once, each batch decoded on its own. Returns an error message, or an empty string.
QString forEachFileBatch(QIODevice &in, const QString &name, const std::function<void(const QString &)> &run)
{
    const auto tooLarge = [&name](const ScriptReader &r, int ran) {
        return QStringLiteral("the batch starting on line %1 of %2 is larger than 256 MB, SQL Server's limit for one "
                              "batch (65 536 packets of 4 KB); %3")
            .arg(r.batchLine())
            .arg(name, ran == 0 ? QStringLiteral("nothing was run") : QStringLiteral("%1 batch(es) before it ran").arg(ran));
    };
    const QString readError = QStringLiteral("cannot read %1: %2");
    QByteArray bytes;
    std::optional<bool> utf8;   // unknown for a pipe: decided per batch
    if (!in.isSequential()) {
        ScriptReader scan(in);
        bool valid = true;
        for (ScriptReader::Status s; (s = scan.next(&bytes)) != ScriptReader::Status::End;) {
            if (s == ScriptReader::Status::TooLarge)
                return tooLarge(scan, 0);
            if (s == ScriptReader::Status::ReadError)
                return readError.arg(name, in.errorString());
            valid = valid && isUtf8(bytes);
        }
        utf8 = valid;
        if (!in.seek(0))
            return readError.arg(name, in.errorString());
    }
    ScriptReader reader(in);
    int ran = 0;
    for (ScriptReader::Status s; (s = reader.next(&bytes)) != ScriptReader::Status::End;) {
        if (s == ScriptReader::Status::TooLarge)
            return tooLarge(reader, ran);
        if (s == ScriptReader::Status::ReadError)
            return readError.arg(name, in.errorString());
        const QString batch = decodeBatch(bytes, utf8 ? *utf8 : isUtf8(bytes));
        bytes = QByteArray();   // the text is what runs: the bytes would be a second copy at its peak
        if (batch.trimmed().isEmpty())
            continue;
        run(batch);
        ++ran;
    }
    return QString();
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
    return decodeBatch(body, isUtf8(body));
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
    QFile file(o.file);
    if (!o.file.isEmpty() && !file.open(QIODevice::ReadOnly)) {
        err << "norvix-studio sql: cannot read " << o.file << ": " << file.errorString() << '\n';
        err.flush();
        return 2;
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
    ResultPrinter printer(out);
    const RowSink sink = printer.sink();
    const auto run = [&](const QString &batch) { connection.queryRows(batch, {}, sink); };
    try {
        connection.open(o.connect);
        if (o.file.isEmpty()) {
            for (const QString &batch : splitBatches(o.text))
                run(batch);
        } else if (const QString refused = forEachFileBatch(file, o.file, run); !refused.isEmpty()) {
            out.flush();
            err << "norvix-studio sql: " << refused << '\n';
            err.flush();
            return 2;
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

#include "db/embedded/TokenUtil.h"

#include <QSet>

namespace db::embedded {

QVector<int> matchParens(const QVector<Token> &t)
{
    QVector<int> match(t.size(), -1);
    QVector<int> stack;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i).isSymbol("(")) {
            stack.append(i);
        } else if (t.at(i).isSymbol(")") && !stack.isEmpty()) {
            const int open = stack.takeLast();
            match[open] = i;
            match[i] = open;
        }
    }
    return match;
}

bool isReserved(const Token &t)
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char *w : {"ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "BEGIN", "BETWEEN", "BY", "CASE",
                              "CHECK", "COLUMN", "COMMIT", "CONSTRAINT", "CREATE", "CROSS", "DATABASE", "DECLARE",
                              "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT",
                              "EXEC", "EXECUTE", "EXISTS", "FOR", "FOREIGN", "FROM", "FULL", "GROUP", "HAVING",
                              "IDENTITY", "IF", "IN", "INDEX", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "JOIN",
                              "KEY", "LEFT", "LIKE", "NOT", "NULL", "OF", "ON", "OR", "ORDER", "OUTER", "PRIMARY",
                              "PRINT", "REFERENCES", "RIGHT", "ROLLBACK", "SELECT", "SET", "TABLE", "THEN", "TOP",
                              "TRAN", "TRANSACTION", "TRUNCATE", "UNION", "UNIQUE", "UPDATE", "USE", "VALUES",
                              "VIEW", "WHEN", "WHERE", "WITH", "LIMIT", "OFFSET"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return t.kind == TokKind::Word && words.contains(t.text.toUpper());
}

int parseMultipart(const QVector<Token> &t, int i, QStringList *parts)
{
    parts->clear();
    const int n = int(t.size());
    if (i >= n || !t.at(i).isName() || isReserved(t.at(i)))
        return i;
    parts->append(t.at(i).name());
    int j = i + 1;
    while (j < n && t.at(j).isSymbol(".") && t.at(j).pre.isEmpty()) {
        if (j + 1 < n && t.at(j + 1).isSymbol(".") && parts->size() == 1) {
            // db..t: the schema is left out
            parts->append(QString());
            ++j;
            continue;
        }
        if (j + 1 < n && t.at(j + 1).isName()) {
            parts->append(t.at(j + 1).name());
            j += 2;
            continue;
        }
        break;
    }
    return j;
}

QVector<QPair<int, int>> splitTopLevel(const QVector<Token> &t, int from, int to, const QVector<int> &match)
{
    QVector<QPair<int, int>> out;
    int start = from;
    for (int i = from; i < to; ++i) {
        if (t.at(i).isSymbol("(") && match.at(i) > i && match.at(i) < to) {
            i = match.at(i);
        } else if (t.at(i).isSymbol(",")) {
            out.append({start, i});
            start = i + 1;
        }
    }
    if (start < to || !out.isEmpty())
        out.append({start, to});
    return out;
}

QString needsServerMessage(const QString &what)
{
    return QStringLiteral("%1 needs Microsoft SQL Server; the embedded engine does not run it.").arg(what);
}

} // namespace db::embedded

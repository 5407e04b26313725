#pragma once

#include <QString>
#include <QVector>

namespace db::embedded {

enum class TokKind {
    Word,       // keyword or plain identifier (also #temp names)
    Bracketed,  // [name]
    Quoted,     // "name"
    String,     // 'text' (N'text' too; see national)
    Number,
    Symbol,     // punctuation and operators
    Param,      // ?
    Variable,   // @name
    // A long run of plain constants written as one token: the values of an IN list, or rows of
    // them after VALUES with their parentheses. The text has its blanks folded to one space and
    // N'x' written 'x', as SQLite gets it; a token for each value would cost many times the text.
    // Numbers always; string literals in a long batch only (see `texts`), as they then stay in
    // the text SQLite compiles instead of travelling as parameters.
    Constants,
};

// One significant token. `pre` holds the blanks and comments in front of it, so joining
// pre + text of every token gives back the source exactly; comments are never looked into.
struct Token {
    TokKind kind = TokKind::Symbol;
    int texts = 0;      // a Constants token: how many string literals it holds
    QString text;
    QString pre;
    int literal = -1;   // a string literal: its place among the batch's literals
    int param = 0;      // written to SQLite as the numbered parameter ?param (0: as itself)

    bool is(TokKind k) const { return kind == k; }
    bool isWord(const char *kw) const;           // a keyword, any letter case
    bool isSymbol(const char *s) const { return kind == TokKind::Symbol && text == QLatin1String(s); }
    bool isName() const { return kind == TokKind::Word || kind == TokKind::Bracketed || kind == TokKind::Quoted; }
    QString name() const;                        // the identifier without its brackets or quotes
    QString stringValue() const;                 // the value of a string literal, '' undone
};

// Cuts T-SQL text into tokens in one pass. Throws DbError on an unterminated string literal,
// bracketed or quoted name, or block comment. `trailing` receives the blanks and comments
// after the last token.
QVector<Token> tokenize(const QString &sql, QString *trailing = nullptr);
// The tokens with each Constants token cut into its values again, for a pass that works on
// every value.
QVector<Token> expandConstants(const QVector<Token> &tokens);

// A character that continues a word or @variable.
bool isIdentPart(QChar c);
// Index just past a literal opened at `start` and closed by `close`, where a doubled close
// stands for itself; -1 when it is not closed.
int scanDelimited(const QString &sql, int start, QChar close);
// Index just past a block comment opened at `start` ("/*"); block comments nest in T-SQL, so
// /* a /* b */ c */ is one comment. -1 when it is not closed.
int blockCommentEnd(const QString &sql, int start);
// The value of a string literal's text between its quotes: a doubled quote stands for one.
QString literalValue(QStringView inner);

Token makeWord(const QString &text, const QString &pre = QStringLiteral(" "));
Token makeSymbol(const QString &text, const QString &pre = QStringLiteral(" "));
Token makeString(const QString &value, const QString &pre = QStringLiteral(" "));
Token makeQuotedName(const QString &name, const QString &pre = QStringLiteral(" "));

// The tokens written back as SQLite text: [names] become "names", N'x' becomes 'x'.
QString joinForSqlite(const QVector<Token> &tokens, int from = 0, int to = -1);
// A whole statement so written; its parameters are plain ? where they come in order (?1, ?2 ...).
QString joinStatementForSqlite(const QVector<Token> &tokens);
// The tokens as the user wrote them (for error messages).
// Marks the parameters of one statement: its ? placeholders become ?1 ... ?U in order and,
// in SELECT/INSERT/UPDATE/DELETE/IF, its string literals become ?(U+1) ..., so that
// statements differing only in their values share one rewrite and one prepared statement.
// `literals` receives, for each of those, the literal's place in the batch. Returns false
// when a literal had to stay in the text (its value shapes the rewrite: object_id('x'), a
// column alias, any DDL; or it was folded into a run of constants).
bool assignParameters(QVector<Token> &statement, int *userParams, QVector<int> *literals);

QString joinOriginal(const QVector<Token> &tokens, int from = 0, int to = -1);

QString quoteName(const QString &name);
QString quoteString(const QString &value);

} // namespace db::embedded

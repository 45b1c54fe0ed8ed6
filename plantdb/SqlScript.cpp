/*
 * Cuts SQL text into statements, strips its comments and rewrites one macro for the chosen
 * backend. A single left-to-right scan yields both the statement list and the comment-free text,
 * so the two agree on what counts as quoted. run() executes the statements in order on the
 * caller's connection and throws at the first failure. It begins no transaction itself, so the
 * caller must hold one if a failed script is to leave nothing behind.
 */
#include "plantdb/SqlScript.h"

#include "plantdb/PlantDbError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace plantdb {

namespace {

// The text with comments blanked out, cut into statements at top-level
// semicolons. Quoted strings, quoted identifiers and dollar-quoted bodies are
// copied untouched.
struct Scan {
    QString text;
    QStringList statements;
};

// Matches only at the exact offset from and returns -1 otherwise, so a lone $ stays ordinary text.
// With from at 5, $$ gives 7 and $fn$ gives 9.
int dollarTagEnd(const QString& s, int from)
{
    static const QRegularExpression tag(QStringLiteral("\\$([A-Za-z_][A-Za-z_0-9]*)?\\$"));
    const auto m = tag.match(s, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() ? m.capturedEnd() : -1;
}

// Copies a quoted run starting at i (quote char q, doubled to escape) and
// returns the index after it.
int copyQuoted(const QString& s, int i, QChar q, QString& out)
{
    out += s[i++];
    while (i < s.size()) {
        out += s[i];
        // In 'a''b' the quote at index 2 has another after it, so both are copied and the run goes
        // on; the one at index 5 ends it and 6 is returned.
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                out += s[++i];
            } else {
                return i + 1;
            }
        }
        ++i;
    }
    // An unterminated quote takes in the rest of the text.
    return i;
}

Scan scan(const QString& s)
{
    Scan result;
    QString statement;
    auto finishStatement = [&] {
        const QString trimmed = statement.trimmed();
        // Blank pieces are dropped, so ";;" or a semicolon at the very end adds no empty
        // statement.
        if (!trimmed.isEmpty())
            result.statements << trimmed;
        statement.clear();
    };
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString quoted;
            i = copyQuoted(s, i, c, quoted);
            statement += quoted;
            result.text += quoted;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // Stops on the newline without consuming it; the next pass copies it, so the words on
            // either side stay apart.
            while (i < s.size() && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
            statement += QLatin1Char(' ');
            result.text += QLatin1Char(' ');
        } else if (c == QLatin1Char('$') && dollarTagEnd(s, i) > 0) {
            const int tagEnd = dollarTagEnd(s, i);
            const QString tag = s.mid(i, tagEnd - i);
            // Only the identical tag closes the body, so $$ inside a $fn$ body is plain text.
            // Without a closing tag the body runs to the end.
            const int close = s.indexOf(tag, tagEnd);
            const int end = close < 0 ? s.size() : close + tag.size();
            statement += s.mid(i, end - i);
            result.text += s.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(';')) {
            // The statement loses its semicolon while the text keeps it.
            finishStatement();
            result.text += c;
            ++i;
        } else {
            statement += c;
            result.text += c;
            ++i;
        }
    }
    // The last statement needs no semicolon after it.
    finishStatement();
    return result;
}

// The two arguments of a macro call whose opening parenthesis is at open;
// returns the index after the closing parenthesis, or -1 when unbalanced.
int macroArguments(const QString& s, int open, QStringList& args)
{
    // The loop starts on the opening parenthesis, which brings depth to 1. Only commas at that
    // depth separate arguments: (f(a, b), c) gives "f(a, b)" and "c".
    int depth = 0;
    int start = open + 1;
    for (int i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                args << s.mid(start, i - start).trimmed();
                return i + 1;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return -1;
}

} // namespace

SqlScript SqlScript::fromResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlantDbError(QStringLiteral("Cannot read %1").arg(path));
    return SqlScript(QString::fromUtf8(file.readAll()));
}

QStringList SqlScript::statements() const
{
    return scan(m_text).statements;
}

QString SqlScript::withoutComments() const
{
    return scan(m_text).text;
}

QString SqlScript::expandMacros(const QString& sql, Backend backend)
{
    static const QString macro = QStringLiteral("SEGUNDOS_ENTRE(");
    QString out = sql;
    int at = out.indexOf(macro);
    while (at >= 0) {
        QStringList args;
        // The macro text ends in its parenthesis, so its last character is the position
        // macroArguments() expects.
        const int end = macroArguments(out, at + macro.size() - 1, args);
        if (end < 0 || args.size() != 2)
            throw PlantDbError(QStringLiteral("SEGUNDOS_ENTRE needs two arguments: %1").arg(out.mid(at, 80)));
        // Both places are filled in one pass, so a %2 inside the first argument is not replaced
        // again. The '%s' survives because no digit follows its percent sign.
        const QString expanded = backend == Backend::Sqlite
            ? QStringLiteral("(CAST(strftime('%s', %1) AS INTEGER) - CAST(strftime('%s', %2) AS INTEGER))").arg(args[0], args[1])
            : QStringLiteral("EXTRACT(EPOCH FROM ((%1) - (%2)))").arg(args[0], args[1]);
        out.replace(at, end - at, expanded);
        at = out.indexOf(macro, at);  // from the same place: arguments may hold another call
    }
    return out;
}

void SqlScript::run(QSqlDatabase& db, const QString& origin) const
{
    for (const QString& statement : statements()) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            throw PlantDbError(QStringLiteral("%1: %2\n%3").arg(origin, query.lastError().text(), statement.left(400)));
    }
}

} // namespace plantdb

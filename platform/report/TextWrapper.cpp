/*
 * Fills lines greedily from free text. wrap() brings the line endings to one form and cuts the
 * text into paragraphs, and wrapParagraph() asks FontMeasure how much fits and appends the lines.
 * Both work on one list, so the paragraphs stay in order.
 */
#include "platform/report/TextWrapper.h"

#include "platform/report/FontMeasure.h"

namespace trep {

QStringList TextWrapper::wrap(QStringView text, double widthMm, FontMeasure& measure)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QString normalized = text.toString();
    // The pair goes first: replacing a lone CR before it would turn one CR LF into two breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalized.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringView all(normalized);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        const QStringView paragraph = all.mid(start, end < 0 ? all.size() - start : end - start);
        wrapParagraph(paragraph, widthMm, measure, lines);
        // Tested after the wrap, so text ending in a newline gets a last empty line: "a\n" gives
        // "a" and "".
        if (end < 0)
            break;
        start = end + 1;
    }
    return lines;
}

void TextWrapper::wrapParagraph(QStringView paragraph, double widthMm, FontMeasure& measure, QStringList& lines)
{
    QStringView rest = paragraph.trimmed().isEmpty() ? QStringView() : paragraph;
    while (rest.endsWith(QLatin1Char(' ')))
        rest.chop(1);
    if (rest.isEmpty()) {
        lines << QString();
        return;
    }
    while (!rest.isEmpty()) {
        double fitted = 0;
        int n = measure.fitLength(rest, widthMm, &fitted);
        if (n >= rest.size()) {
            lines << rest.toString();
            return;
        }
        // Break after the last space that fits; a word wider than the line is
        // split where the width ends (at least one character per line).
        const qsizetype space = rest.left(n + 1).lastIndexOf(QLatin1Char(' '));
        // For "hello world" with n = 5, the six characters searched end in the space, so the cut
        // is 5. A space at index 0 is passed over, as cutting there would only give an empty line.
        qsizetype cut = space > 0 ? space : qMax(n, 1);
        QStringView line = rest.left(cut);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        lines << line.toString();
        rest = rest.mid(cut);
        while (rest.startsWith(QLatin1Char(' ')))
            rest = rest.mid(1);
    }
}

} // namespace trep

/*
 * Builds a file name from a title by replacing characters one for one, then shortening, trimming
 * and finally checking for reserved device names.
 */
#include "platform/app/FileNames.h"

#include <QRegularExpression>

namespace tapp {

QString validFileName(const QString& title, const QString& fallback)
{
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            name += QLatin1Char('-');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("*?\"<>|").contains(c))
            name += QLatin1Char('_');
        else
            name += c;
    }
    // Cut before trimming, since the cut itself can expose a blank or dot at the end.
    name = name.left(200);
    // Windows drops trailing dots and blanks; leading blanks hide the file in a listing.
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    while (!name.isEmpty() && name.front().isSpace())
        name.remove(0, 1);
    // Reached by a title of only dots and blanks; fallback is returned as given, uncleaned.
    if (name.isEmpty())
        return fallback;
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The mark goes before the first dot, so "con.txt" becomes "con_.txt" and "NUL" becomes
    // "NUL_".
    if (device.match(name).hasMatch())
        name.insert(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')), QLatin1Char('_'));
    return name;
}

} // namespace tapp

#include "platform/app/FormatSettings.h"

#include <QLocale>

namespace tapp {

FormatSettings& FormatSettings::process()
{
    static FormatSettings settings;
    return settings;
}

FormatSettings FormatSettings::fromLocale(const QLocale& locale)
{
    FormatSettings s;
    s.decimalSeparator = locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().at(0);
    return s;
}

QString FormatSettings::qtDatePattern() const
{
    // The platform writes months as "m"/"mm" and the separator as "/", which
    // stands for the locale's date separator.
    QString out;
    for (QChar c : shortDateFormat) {
        if (c == QLatin1Char('m') || c == QLatin1Char('M'))
            out += QLatin1Char('M');
        else if (c == QLatin1Char('/'))
            out += dateSeparator;
        else
            out += c;
    }
    return out;
}

} // namespace tapp

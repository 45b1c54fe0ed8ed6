#pragma once
#include <QChar>
#include <QString>

class QLocale;

namespace tapp {

// The process-wide number and date format settings every display mask, numeric
// edit and default date-to-text conversion of the module reads. The module sets
// the short date format at load; the separators follow the host's locale unless
// the host (or a test) sets them.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    // Pattern in the platform's letters: d, m, y ("dd/mm/yyyy").
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");

    static FormatSettings& process();
    // Separators of the given locale (for example pt-BR: ',' and '.').
    static FormatSettings fromLocale(const QLocale& locale);

    // The short date format as a Qt pattern ("dd/MM/yyyy").
    QString qtDatePattern() const;
};

} // namespace tapp

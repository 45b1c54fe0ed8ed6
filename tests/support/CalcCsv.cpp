/*
 * Turns workbooks into cell texts by having LibreOffice convert the sheets to CSV files and
 * parsing those. openInCalc prepares the output folder and, when a locale is given, a profile,
 * runs one conversion for all the workbooks, then matches the written files to their workbooks by
 * name. The files go through readCsv, which splits them into lines for csvFields. Problems are
 * recorded as test failures, and what could not be read stays empty.
 */
#include "support/CalcCsv.h"

#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Field separator ',' (44), text delimiter '"' (34), UTF-8 (76), from line 1,
// cells as shown (token 9), every sheet to its own file (-1).
const QString kFiltroCsv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1");

CalcSheet readCsv(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    CalcSheet rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        rows.push_back(csvFields(l));
    }
    // The newline at the end of the file leaves one empty piece after the split, which parses to a
    // row of one empty field. Such rows are dropped from the end only; blank rows between others
    // keep their place, so row numbers still match the sheet.
    while (!rows.empty() && rows.back() == QStringList{QString()})
        rows.pop_back();
    return rows;
}

} // namespace

QStringList csvFields(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // This test has to come before the one for a closing quote: a doubled quote inside a
            // quoted field is one literal quote. The line "a ""b""",c gives the fields a "b" and
            // c.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here. An empty line therefore gives one
    // empty field, and a line ending in a comma gives an empty last one.
    fields << field;
    return fields;
}

namespace {

// A new profile that formats in `locale`, as a clerk's Calc set to it does.
bool escreverPerfil(const QString& perfil, const QString& locale)
{
    if (!QDir().mkpath(perfil + QStringLiteral("/user")))
        return false;
    QFile f(perfil + QStringLiteral("/user/registrymodifications.xcu"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
        "<value>%1</value></prop></item>\n"
        "</oor:items>\n").arg(locale);
    // The flush brings out a write error that would otherwise show only when the file closes,
    // after the result was given.
    return f.write(xml.toUtf8()) > 0 && f.flush();
}

} // namespace

CalcWorkbooks openInCalc(const QStringList& workbooks, const QString& folder, const QString& locale)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "LibreOffice Calc (soffice, Debian libreoffice-calc-nogui) is not installed; ./dev test installs it";
        return {};
    }
    QDir(folder).mkpath(QStringLiteral("csv"));
    // Has to be done before Calc starts, which reads its profile then, and in the same folder that
    // UserInstallation names below.
    if (!locale.isEmpty() && !escreverPerfil(QDir(folder).filePath(QStringLiteral("perfil")), locale)) {
        ADD_FAILURE() << "cannot write Calc's profile in " << folder.toStdString();
        return {};
    }
    const QString saida = QDir(folder).filePath(QStringLiteral("csv"));
    // UserInstallation takes a URL, not a path. A profile apart from the user's own also keeps the
    // run from being handed to an office that is already open.
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("perfil"))).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), kFiltroCsv,
                     QStringLiteral("--outdir"), saida};
    args << workbooks;
    const ProgramRun run = runProgram(soffice, args, 240000);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "soffice failed (" << run.exitCode << "): " << run.err.toStdString();
        return {};
    }
    // "Writing sheet <name> -> <file>" for every sheet of every workbook.
    CalcWorkbooks lidos;
    for (const QString& arquivo : workbooks) {
        // Calc names the files workbook, hyphen, sheet: for a.xlsx the prefix is "a-", and
        // a-Jan.csv holds the sheet Jan.
        const QString base = QFileInfo(arquivo).completeBaseName() + QLatin1Char('-');
        for (const QFileInfo& csv : QDir(saida).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
            if (!csv.fileName().startsWith(base))
                continue;
            const QString folha = csv.completeBaseName().mid(base.size());
            lidos[arquivo][folha] = readCsv(csv.filePath());
        }
        // The lookup itself creates the entry, so a workbook without sheets is still a key of the
        // result, with an empty map.
        if (lidos[arquivo].empty())
            ADD_FAILURE() << "Calc wrote no sheet of " << arquivo.toStdString() << ": " << run.out.toStdString();
    }
    return lidos;
}

} // namespace testsupport

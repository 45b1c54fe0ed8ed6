/*
 * Sets up the module's shared database connection and the translations of built-in control texts.
 * The constructor makes the connection, the language dispatcher and the Qt text source, then loads
 * an optional INI file beside the host program. That text passes through decodeText and parseIni
 * into the localizer's hash, from which both translate overloads answer. The session itself is
 * prepared in the after-connect handler, which enables the role, runs the NLS procedure and sets
 * the company; SetEmpresa can change the company afterwards.
 */
#include "data/U_Datamodule_Library.h"

#include "platform/app/FormatSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/QtTranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <vector>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// The sections of an INI text in file order, each with its lines in order.
// Blank lines and lines starting with ';' or '#' are skipped; a line without
// '=' outside a section or in one is ignored.
struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> entries;
};

// A section name that occurs twice gives two separate sections, so positions in the result match
// the headers in the text.
std::vector<IniSection> parseIni(const QString& text)
{
    std::vector<IniSection> sections;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Splitting at '\n' leaves a '\r' on each line of a CR LF file. Trimming removes it;
        // otherwise a section header would fail the ']' test.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The position is -1 without '=' and 0 when the name is empty, so both are dropped. Later
        // '=' signs stay in the value: "a=b=c" gives "a" and "b=c". back() needs at least one
        // section, hence the second test.
        if (eq <= 0 || sections.empty())
            continue;
        sections.back().entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else
// Windows-1252, as files written on the plant's desktops often are.
QString decodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error, so such text
    // also takes the Windows-1252 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xfeff)) ? text.mid(1) : text;
    QString latin;
    latin.reserve(bytes.size());
    static const char16_t cp1252[32] = {0x20ac, 0x81,   0x201a, 0x192,  0x201e, 0x2026, 0x2020, 0x2021,
                                        0x2c6,  0x2030, 0x160,  0x2039, 0x152,  0x8d,   0x17d,  0x8f,
                                        0x90,   0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                        0x2dc,  0x2122, 0x161,  0x203a, 0x153,  0x9d,   0x17e,  0x178};
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative; the cast makes them usable in the
        // range test and as a table index.
        const auto b = static_cast<unsigned char>(c);
        latin += (b >= 0x80 && b < 0xa0) ? QChar(cp1252[b - 0x80]) : QChar(b);
    }
    return latin;
}

} // namespace

bool TcxLocalizer::loadFromFile(const QString& path)
{
    // Everything is cleared before the file is opened, so a failed load leaves an inactive, empty
    // localizer and not the texts of an earlier file.
    m_active = false;
    m_language.clear();
    m_languages.clear();
    m_texts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read in the file's own order: the language is chosen by its position.
    const std::vector<IniSection> sections = parseIni(decodeText(file.readAll()));
    if (sections.empty())
        return false;
    for (const IniSection& s : sections)
        m_languages << s.name;
    // With sections A, B and C the choice is B; with A alone it is A. Reordering the sections of
    // the file therefore changes the language.
    const IniSection& chosen = sections.size() > 1 ? sections.at(1) : sections.at(0);
    m_language = chosen.name;
    for (const auto& [key, value] : chosen.entries) {
        // The first of two equal keys wins; a plain insert would let the last one replace it.
        if (!m_texts.contains(key))
            m_texts.insert(key, value);
    }
    m_active = true;
    return true;
}

QString TcxLocalizer::translate(const QString& key, const QString& builtIn) const
{
    if (!m_active)
        return builtIn;
    return m_texts.value(key, builtIn);
}

// Looks for the text under its context first, then alone: for context "QLineEdit" and text "Copy",
// the keys are "QLineEdit::Copy" and "Copy". The disambiguation and the plural number are not
// used.
QString TcxLocalizer::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!m_active || !sourceText)
        return QString();
    const QString source = QString::fromUtf8(sourceText);
    const auto inContext = m_texts.constFind(QString::fromUtf8(context) + QStringLiteral("::") + source);
    if (inContext != m_texts.constEnd())
        return *inContext;
    // An empty result lets the next translator, or the built-in text, answer.
    return m_texts.value(source);
}

// QtTextos takes the dispatcher, so it is made after it, and DataModuleCreate comes last because
// CarregarTraducao uses QtTextos.
TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new tdb::Database(QStringLiteral("Data_Base"), tdb::Session::defaultSession(), this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setConnectionSettings(tdb::ConnectionSettings::load());
    Database1->setAfterConnect([this](tdb::Database& db) { Database1AfterConnect(db); });
    siLangDispatcher_Main = new tlang::LangDispatcher(this);
    QtTextos = new tlang::QtTranslations(siLangDispatcher_Main, this);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Closing lets go of an adopted connection and closes an own one.
    if (Database1)
        Database1->close();
}

QString TDataModule_Library::hostFolder()
{
    return QCoreApplication::applicationDirPath();
}

void TDataModule_Library::DataModuleCreate()
{
    // The platform builds the path with a trailing separator plus "\\name":
    // the doubled separator is harmless to the file system.
    const QString path = hostFolder() + QStringLiteral("/") + QStringLiteral("/traducaodevexpress.ini");
    // The result is dropped because the file is optional: without it the controls keep their other
    // texts.
    CarregarTraducao(path);
}

bool TDataModule_Library::CarregarTraducao(const QString& path)
{
    // The localizer is taken out of use before its hash is cleared and refilled, and put back only
    // after a successful load.
    QtTextos->setOverride(nullptr);
    if (!cxLocalizer.loadFromFile(path))
        return false;
    QtTextos->setOverride(&cxLocalizer);
    return true;
}

void TDataModule_Library::Database1AfterConnect(tdb::Database& sender)
{
    tdb::Query q;
    tdb::Dialect& dialect = sender.dialect();
    const QStringList role = dialect.enableRole(QStringLiteral("TALVO_USER"));
    if (!role.isEmpty())
        q.execStatements(role);
    q.execStatements(dialect.procedure(QStringLiteral("TALVO.SET_NLS_PARAMETERS")));

    // The connection's own parameter comes first, then the configured default; if the text is
    // empty or not a number, company 1 is set.
    QString text = sender.param(QStringLiteral("DEFAULT COMPANY"));
    if (text.isEmpty())
        text = sender.connectionSettings().defaultCompany;
    text = text.trimmed().replace(tapp::FormatSettings::process().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    double empresa = text.toDouble(&ok);
    if (!ok)
        empresa = 1;
    q.setSql(dialect.procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
    q.setParam(QStringLiteral("empresa"), empresa);
    q.execSql();
}

// Calls the same procedure as the after-connect handler but keeps no copy of the code; that
// handler takes its value from the connection's parameter or settings.
void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    tdb::Query q;
    q.setSql(Database1->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
    q.setParam(QStringLiteral("empresa"), codigo_empresa);
    q.execSql();
}

#include "data/U_Datamodule_Library.h"

#include "platform/app/FormatSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"

#include <QCoreApplication>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

bool TcxLocalizer::loadFromFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    const QStringList groups = ini.childGroups();
    if (groups.isEmpty())
        return false;
    m_language = groups.size() > 1 ? groups.at(1) : groups.at(0);
    ini.beginGroup(m_language);
    m_texts.clear();
    for (const QString& key : ini.childKeys())
        m_texts.insert(key, ini.value(key).toString());
    ini.endGroup();
    m_active = true;
    return true;
}

QString TcxLocalizer::translate(const QString& key, const QString& builtIn) const
{
    if (!m_active)
        return builtIn;
    return m_texts.value(key, builtIn);
}

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1 = new tdb::Database(QStringLiteral("Data_Base"), tdb::Session::defaultSession(), this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->setConnectionSettings(tdb::ConnectionSettings::load());
    Database1->setAfterConnect([this](tdb::Database& db) { Database1AfterConnect(db); });
    siLangDispatcher_Main = new tlang::LangDispatcher(this);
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
    cxLocalizer.loadFromFile(path);
}

void TDataModule_Library::Database1AfterConnect(tdb::Database& sender)
{
    tdb::Query q;
    tdb::Dialect& dialect = sender.dialect();
    const QStringList role = dialect.enableRole(QStringLiteral("TALVO_USER"));
    if (!role.isEmpty())
        q.execStatements(role);
    q.execStatements(dialect.procedure(QStringLiteral("TALVO.SET_NLS_PARAMETERS")));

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

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    tdb::Query q;
    q.setSql(Database1->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
    q.setParam(QStringLiteral("empresa"), codigo_empresa);
    q.execSql();
}

#pragma once
#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>

namespace tdb {
class Database;
}
namespace tlang {
class LangDispatcher;
}

// Translations of the built-in texts of the standard controls, read from the
// optional "traducaodevexpress.ini" beside the host executable. Each INI group
// is one language; the second group in the file is used (the first when the
// file has only one).
class TcxLocalizer {
public:
    bool loadFromFile(const QString& path);
    bool active() const { return m_active; }
    QString language() const { return m_language; }
    // The translation of a built-in text, or the text itself.
    QString translate(const QString& key, const QString& builtIn) const;

private:
    bool m_active = false;
    QString m_language;
    QHash<QString, QString> m_texts;
};

// The module's shared services: the connection "Data_Base", the language
// dispatcher and the localizer. One instance lives from load to LibExit.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    tdb::Database* Database1 = nullptr;
    tlang::LangDispatcher* siLangDispatcher_Main = nullptr;
    TcxLocalizer cxLocalizer;

    void SetEmpresa(double codigo_empresa);

    // Folder of the host executable, where the localizer file is looked for.
    static QString hostFolder();

private:
    void DataModuleCreate();
    void Database1AfterConnect(tdb::Database& sender);
};

// The module-wide instance; empty before the start block and after LibExit.
extern TDataModule_Library* DataModule_Library;

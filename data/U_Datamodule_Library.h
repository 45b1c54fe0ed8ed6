#pragma once
#include <QObject>
#include <QHash>
#include <QStringList>
#include <QTranslator>
#include <QString>

#include <memory>

namespace tdb {
class Database;
}
namespace tlang {
class LangDispatcher;
class QtTranslations;
}

// Translations of the built-in texts of the standard controls, read from the
// optional "traducaodevexpress.ini" beside the host executable. Each INI
// section is one language, in the order the file writes them; the second
// language is used (the first when the file has only one). Each line of a
// section is "built-in text=translation", or "Context::built-in text=..." to
// translate a text of one kind of control only (the context Qt's own
// controls use, such as QLineEdit or QCalendarWidget). Installed in the
// application, the localizer hands its texts to every control that asks.
class TcxLocalizer : public QTranslator {
    Q_OBJECT
public:
    // Reads the file; false (and inactive) when it is missing, unreadable or
    // defines no language.
    bool loadFromFile(const QString& path);
    bool active() const { return m_active; }
    QString language() const { return m_language; }
    // The languages the file defines, in file order.
    QStringList languages() const { return m_languages; }
    // The translation of a built-in text, or the text itself.
    QString translate(const QString& key, const QString& builtIn) const;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return !m_active; }

private:
    bool m_active = false;
    QString m_language;
    QStringList m_languages;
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
    // Qt's own texts in the dispatcher's language, the localizer's in front.
    tlang::QtTranslations* QtTextos = nullptr;

    void SetEmpresa(double codigo_empresa);
    // Loads the control-text file at path into cxLocalizer and puts its texts
    // in front of Qt's; false, with the localizer inactive, when there is none.
    bool CarregarTraducao(const QString& path);

    // Folder of the host executable, where the localizer file is looked for.
    static QString hostFolder();

private:
    void DataModuleCreate();
    void Database1AfterConnect(tdb::Database& sender);
};

// The module-wide instance; empty before the start block and after LibExit.
extern TDataModule_Library* DataModule_Library;

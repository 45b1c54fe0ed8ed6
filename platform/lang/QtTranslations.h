#pragma once
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QTranslator;

namespace tlang {

class LangDispatcher;

// The locale of a module language: 1 Portuguese (Brazil), 2 Spanish,
// 3 English (United States); any other number counts as 1.
QLocale localeOf(int language);

// Qt's own texts (print and file dialogs, context menus, the calendar's
// tool tips) in the active module language: the qtbase catalogue of that
// language, with the texts it lacks (QtMissingTexts) in front of it, is
// installed in the application and replaced whenever the dispatcher changes
// language; English needs none. An override translator
// (the built-in control texts of the installation) stays in front of it.
// Everything installed is removed again when this object goes.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    QtTranslations(LangDispatcher* dispatcher, QObject* parent = nullptr);
    ~QtTranslations() override;

    // Consulted before Qt's catalogue; not owned; nullptr removes it.
    void setOverride(QTranslator* translator);
    // The file of the installed catalogue; empty for English or when the
    // language's catalogue is not installed on this machine.
    QString catalogue() const { return m_catalogue; }

private:
    void apply(int language);
    void uninstall();

    std::unique_ptr<QTranslator> m_qt;
    std::unique_ptr<QTranslator> m_missing;
    QPointer<QTranslator> m_override;
    QString m_catalogue;
};

} // namespace tlang

/*
 * Keeps up to three translators installed in the application, in an order that decides who answers
 * first. Qt asks the newest one first, so apply() installs the qtbase catalogue, then the missing
 * texts, then the override. A change of language takes all of them out and builds the order anew.
 */
#include "platform/lang/QtTranslations.h"

#include "platform/lang/LangDispatcher.h"
#include "platform/lang/QtMissingTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tlang {

QLocale localeOf(int language)
{
    switch (language) {
    case 2: return QLocale(QLocale::Spanish, QLocale::Spain);
    case 3: return QLocale(QLocale::English, QLocale::UnitedStates);
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

QtTranslations::QtTranslations(LangDispatcher* dispatcher, QObject* parent) : QObject(parent)
{
    if (!dispatcher)
        return;
    apply(dispatcher->activeLanguage());
    connect(dispatcher, &LangDispatcher::languageChanged, this, &QtTranslations::apply);
}

QtTranslations::~QtTranslations()
{
    uninstall();
}

// Leaves the members set: apply() resets the two it owns and installs the override again
// afterwards.
void QtTranslations::uninstall()
{
    if (m_override)
        QCoreApplication::removeTranslator(m_override);
    if (m_qt)
        QCoreApplication::removeTranslator(m_qt.get());
    if (m_missing)
        QCoreApplication::removeTranslator(m_missing.get());
}

void QtTranslations::setOverride(QTranslator* translator)
{
    if (m_override)
        QCoreApplication::removeTranslator(m_override);
    m_override = translator;
    // Installed last, it comes in front of the translators already there.
    if (m_override)
        QCoreApplication::installTranslator(m_override);
}

void QtTranslations::apply(int language)
{
    uninstall();
    m_qt.reset();
    m_missing.reset();
    m_catalogue.clear();
    const QLocale locale = localeOf(language);
    if (locale.language() != QLocale::English) {
        auto translator = std::make_unique<QTranslator>();
        // qtbase_pt_BR for Portuguese, qtbase_es for Spanish: the loader tries
        // the full locale name first, then the language alone.
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // Stays empty when loading fails; the missing texts below are installed all the same.
            m_catalogue = translator->filePath();
            m_qt = std::move(translator);
            QCoreApplication::installTranslator(m_qt.get());
        }
        m_missing = std::make_unique<QtMissingTexts>(language);
        QCoreApplication::installTranslator(m_missing.get());
    }
    // The most recently installed translator is asked first.
    if (m_override)
        QCoreApplication::installTranslator(m_override);
}

} // namespace tlang

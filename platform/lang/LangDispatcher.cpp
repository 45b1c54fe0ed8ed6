/*
 * Stores the active language number and signals every setting of it, including one that repeats
 * the current number.
 */
#include "platform/lang/LangDispatcher.h"

namespace tlang {

LangDispatcher::LangDispatcher(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("siLangDispatcher_Main"));
}

void LangDispatcher::setActiveLanguage(int language)
{
    // Stored before the signal, so a slot that calls activeLanguage() gets the new number.
    m_language = language;
    emit languageChanged(language);
}

QStringList LangDispatcher::languageNames() const
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

} // namespace tlang

/*
 * Puts the texts of one language into a window and its child objects. add() collects entries, and
 * apply() looks up each object by name at that moment and sets its text or tool tip. follow()
 * applies the dispatcher's current language at once and again on later changes, so entries should
 * be added before it is called.
 */
#include "platform/lang/LangTable.h"

#include "platform/lang/LangDispatcher.h"
#include "platform/lang/QtTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace tlang {

LangTable::LangTable(QObject* window) : m_window(window) {}

void LangTable::add(const QString& objectName, const QString& property, const QStringList& texts)
{
    m_entries.push_back({objectName, property, texts});
}

void LangTable::apply(int language) const
{
    m_language = language;
    // Controls that name months and days (the date fields' calendars) follow
    // the window's locale.
    if (auto* w = qobject_cast<QWidget*>(m_window))
        w->setLocale(localeOf(language));
    for (const Entry& e : m_entries) {
        QObject* target = e.objectName.isEmpty() ? m_window : m_window->findChild<QObject*>(e.objectName);
        if (!target || e.texts.isEmpty())
            continue;
        // Language 2 takes index 1. With two texts, language 3 is out of range and falls back to
        // index 0.
        const int index = (language >= 1 && language <= e.texts.size()) ? language - 1 : 0;
        const QString& text = e.texts.at(index);
        if (e.property == QLatin1String("hint")) {
            if (auto* w = qobject_cast<QWidget*>(target))
                w->setToolTip(text);
            else if (auto* a = qobject_cast<QAction*>(target))
                a->setToolTip(text);
        } else if (target == m_window) {
            if (auto* w = qobject_cast<QWidget*>(target))
                w->setWindowTitle(text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(target)) {
            b->setText(text);
        } else if (auto* a = qobject_cast<QAction*>(target)) {
            a->setText(text);
        } else {
            // Reaches labels and other objects through their text property, without knowing their
            // class.
            target->setProperty("text", text);
        }
    }
}

void LangTable::follow(LangDispatcher* dispatcher)
{
    if (!dispatcher)
        return;
    apply(dispatcher->activeLanguage());
    // The connection ends with the window or the dispatcher, not with this table, which the lambda
    // uses through this; the table must live at least as long as they stay connected.
    QObject::connect(dispatcher, &LangDispatcher::languageChanged, m_window, [this](int language) { apply(language); });
}

} // namespace tlang

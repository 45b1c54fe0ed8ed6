#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;

namespace tlang {

class LangDispatcher;

// A window's table of texts in languages 1 to 3. Each entry names an object of
// the window (by objectName) and a property ("caption" is the window title or a
// button's text, "hint" the tool tip). Connected to a dispatcher, it re-applies
// itself whenever the language changes, and gives the window the language's
// locale.
class LangTable {
public:
    struct Entry {
        QString objectName;  // empty: the window itself
        QString property;    // "caption" or "hint"
        QStringList texts;   // one per language
    };

    explicit LangTable(QObject* window);
    void add(const QString& objectName, const QString& property, const QStringList& texts);
    void apply(int language) const;
    void follow(LangDispatcher* dispatcher);
    int language() const { return m_language; }

private:
    QObject* m_window;
    std::vector<Entry> m_entries;
    mutable int m_language = 1;
};

} // namespace tlang

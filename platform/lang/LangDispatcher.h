#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

namespace tlang {

// Holds the active user-interface language (1 Portuguese, 2 Spanish, 3 English)
// and tells every registered window when it changes. Any integer is passed on:
// windows fall back to their first language for numbers they do not know.
class LangDispatcher : public QObject {
    Q_OBJECT
public:
    explicit LangDispatcher(QObject* parent = nullptr);

    int activeLanguage() const { return m_language; }
    void setActiveLanguage(int language);
    QStringList languageNames() const;

signals:
    void languageChanged(int language);

private:
    int m_language = 1;
};

} // namespace tlang

#pragma once
#include <QTranslator>

namespace tlang {

// Texts of Qt's own dialogs that Qt's catalogues leave in English or get
// wrong for the module's languages (the save dialog's "Folder", the print
// dialog's "Pages" in Spanish, "Set de páginas"). Installed in front of
// Qt's catalogue by QtTranslations; a text it does not know goes on to the
// catalogue.
class QtMissingTexts : public QTranslator {
public:
    explicit QtMissingTexts(int language, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    int m_language;
};

} // namespace tlang

/*
 * A small fixed table of translations, searched by context and source text on each request. A null
 * QString as the answer makes Qt ask the next installed translator, which is how unknown texts
 * pass through.
 */
#include "platform/lang/QtMissingTexts.h"

#include <cstring>

namespace tlang {

namespace {

struct Text {
    const char* context;
    const char* source;
    const char* portuguese;  // nullptr: Qt's catalogue has it right
    const char* spanish;
};

const Text kTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "Pasta", "Carpeta"},
    {"QAbstractFileIconProvider", "Drive", "Unidade", "Unidad"},
    {"QAbstractFileIconProvider", "File", "Arquivo", "Archivo"},
    {"QAbstractFileIconProvider", "%1 File", "Arquivo %1", "Archivo %1"},
    {"QPrintSettingsOutput", "Pages", nullptr, "Páginas"},
    {"QPrintSettingsOutput", "Page Set:", nullptr, "Conjunto de páginas:"},
    {"QPrintSettingsOutput", "Double Sided Printing", nullptr, "Impresión a doble cara"},
    {"QPrintSettingsOutput", "Off", nullptr, "Desactivada"},
    {"QPrintSettingsOutput", "Long side binding", nullptr, "Encuadernación por el lado largo"},
    {"QPrintSettingsOutput", "Short side binding", nullptr, "Encuadernación por el lado corto"},
};

} // namespace

QtMissingTexts::QtMissingTexts(int language, QObject* parent) : QTranslator(parent), m_language(language) {}

QString QtMissingTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText)
        return QString();
    for (const Text& t : kTexts) {
        // Both strings must match byte for byte. The disambiguation and the plural number play no
        // part.
        if (std::strcmp(t.context, context) != 0 || std::strcmp(t.source, sourceText) != 0)
            continue;
        // Numbers other than 2 and 3 take the Portuguese text, in line with localeOf(). In
        // Portuguese, "Pages" has a nullptr and so goes on to the catalogue, while in Spanish it
        // is answered here.
        const char* text = m_language == 2 ? t.spanish : m_language == 3 ? nullptr : t.portuguese;
        return text ? QString::fromUtf8(text) : QString();
    }
    return QString();
}

} // namespace tlang

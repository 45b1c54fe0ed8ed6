#pragma once
#include <QStringList>
#include <QStringView>

namespace trep {

class FontMeasure;

// Breaks text into lines no wider than a width: at spaces where it can, inside
// a word only when the word alone is too wide. Line breaks in the text are kept,
// empty lines included.
class TextWrapper {
public:
    static QStringList wrap(QStringView text, double widthMm, FontMeasure& measure);

private:
    static void wrapParagraph(QStringView paragraph, double widthMm, FontMeasure& measure, QStringList& lines);
};

} // namespace trep

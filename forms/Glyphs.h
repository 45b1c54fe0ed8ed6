#pragma once
#include <QIcon>

// The small pictures of the toolbar buttons, drawn in code so the module ships
// no image files. Each is designed on a 16-unit grid and rendered at the size
// asked for; QIcon derives the greyed image of a disabled button.
namespace glyphs {

enum class Glyph { Exit, Preview, Print, Export, Mail, Find, Details, Chart };

QIcon icon(Glyph glyph);
// One rendering, size x size device-independent pixels.
QPixmap pixmap(Glyph glyph, int size, qreal devicePixelRatio = 1.0);

} // namespace glyphs

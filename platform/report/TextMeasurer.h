#pragma once
#include "platform/report/Font.h"
#include "platform/report/FontMeasure.h"

#include <memory>
#include <vector>

namespace trep {

// The measures of a document's fonts, by the document's font index.
class TextMeasurer {
public:
    FontMeasure& forFont(int fontIndex, const Font& font);

private:
    std::vector<std::unique_ptr<FontMeasure>> m_fonts;
};

} // namespace trep

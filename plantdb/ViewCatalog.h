#pragma once
#include "plantdb/SqlScript.h"

#include <QList>
#include <QString>

namespace plantdb {

// A view that joins tables of several schemas. Each is kept once, as a
// resource views/<ordem>_<schema>.<name>.sql, and written out for each backend.
struct ViewDefinition {
    int ordem = 0;
    QString schema;
    QString name;
    QString body;  // the SELECT, comments removed, macros expanded
};

class ViewCatalog {
public:
    // The views in creation order.
    static QList<ViewDefinition> views(Backend backend);
};

} // namespace plantdb

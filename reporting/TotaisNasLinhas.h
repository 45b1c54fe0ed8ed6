#pragma once
#include "platform/db/RowSink.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Shapes the analytical read: its first column (PARTE) tells the totals rows
// ('T' for the lines without sex, 'T=' and the sex) from the lines ('L'),
// which come after them. A totals row is kept aside and gives its totals
// columns to every line of its sex, as a join of the lines to their totals
// would; PARTE goes. A line whose sex has no totals is dropped, as the join
// would drop it.
class TotaisNasLinhas : public tdb::RowShaper {
public:
    // `totais`: the names of the columns a totals row gives its lines.
    explicit TotaisNasLinhas(QStringList totais);

    void columns(QStringList& names, std::vector<QMetaType>& types) override;
    bool row(std::vector<QVariant>& values) override;

private:
    using Sexo = std::optional<QString>;
    const std::vector<QVariant>* TotaisDe(const Sexo& sexo) const;

    QStringList m_nomes;
    std::vector<int> m_colunas;  // of the totals, in the row as read
    int m_sexo = -1;
    std::vector<std::pair<Sexo, std::vector<QVariant>>> m_totais;  // a few sexes at most
};

/*
 * Folds the totals rows of a read into its detail lines. columns() must run first: it finds the
 * positions row() works with, which count PARTE. row() then stores each totals row and withholds
 * it, and copies the stored totals over the same columns of later lines; a line that arrives
 * before its totals is dropped.
 */
#include "reporting/TotaisNasLinhas.h"

#include "platform/db/DatabaseError.h"

namespace {

// The server names unquoted columns in lower case, SQLite as written.
int Coluna(const QStringList& nomes, const QString& nome)
{
    for (int i = 0; i < nomes.size(); ++i) {
        if (nomes.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

TotaisNasLinhas::TotaisNasLinhas(QStringList totais) : m_nomes(std::move(totais)) {}

void TotaisNasLinhas::columns(QStringList& names, std::vector<QMetaType>& types)
{
    // Refuses a missing PARTE (-1) as well as one in another position.
    if (Coluna(names, QStringLiteral("PARTE")) != 0)
        throw tdb::DatabaseError(QStringLiteral("The analytical read has no PARTE column first"));
    m_totais.clear();
    m_colunas.clear();
    for (const QString& nome : m_nomes) {
        const int coluna = Coluna(names, nome);
        if (coluna < 0)
            throw tdb::DatabaseError(QStringLiteral("The analytical read has no column %1").arg(nome));
        m_colunas.push_back(coluna);
    }
    m_sexo = Coluna(names, QStringLiteral("SEXO"));
    if (m_sexo < 0)
        throw tdb::DatabaseError(QStringLiteral("The analytical read has no column SEXO"));
    // PARTE leaves the names and the types together, so the two lists stay aligned.
    names.removeFirst();
    types.erase(types.begin());
}

const std::vector<QVariant>* TotaisNasLinhas::TotaisDe(const Sexo& sexo) const
{
    for (const auto& [chave, totais] : m_totais) {
        if (chave == sexo)
            return &totais;
    }
    return nullptr;
}

bool TotaisNasLinhas::row(std::vector<QVariant>& values)
{
    const QString parte = values.front().toString();
    if (parte.startsWith(QLatin1Char('T'))) {
        std::vector<QVariant> totais;
        totais.reserve(m_colunas.size());
        for (int c : m_colunas)
            totais.push_back(values[static_cast<size_t>(c)]);
        // "T=F" gives the key "F", as mid(2) skips the "T="; a bare "T" gives the empty key, which
        // a line with a null sex also looks for.
        m_totais.emplace_back(parte.size() > 1 ? Sexo(parte.mid(2)) : Sexo(), std::move(totais));
        return false;
    }
    const QVariant& sexo = values[static_cast<size_t>(m_sexo)];
    const std::vector<QVariant>* totais = TotaisDe(sexo.isNull() ? Sexo() : Sexo(sexo.toString()));
    if (!totais)
        return false;
    for (size_t i = 0; i < m_colunas.size(); ++i)
        values[static_cast<size_t>(m_colunas[i])] = (*totais)[i];
    values.erase(values.begin());
    return true;
}

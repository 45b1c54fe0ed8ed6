/*
 * Lays the summary's datasets out as a workbook of four sheets and saves it. A column table drives
 * each sheet: Folha writes the cells and tracks the next row and the widest texts, while Somas
 * adds up the summed columns under the same indexes. A sheet is built in a fixed order: header,
 * titles, data rows with their totals, and the widths last, since they depend on the texts written
 * before.
 */
#include "reporting/PlanilhaResumo.h"

#include "forms/ExportacaoRelatorio.h"

#include "platform/app/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/report/DisplayMask.h"
#include "platform/xlsx/Workbook.h"
#include "reporting/DadosSintetico.h"
#include "reporting/RB_Relatorio.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace planilharesumo {

namespace {

// Each mask has a positive and a negative section; a zero falls in the first, so it shows as 0
// unless the column asks for a blank.
const QString kInteiro = QStringLiteral("#,0;-#,0");
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kValor = QStringLiteral("#,0.00;-#,0.00");

// Room beside the longest text of a column, in characters.
constexpr double kFolga = 2;

// One column of a sheet: its title, the dataset field, the report's mask
// (none for text), whether its totals rows sum it, and whether a zero shows
// blank as the printed report leaves it.
struct Coluna {
    QString titulo;
    // A field the dataset lacks leaves its cells empty and adds nothing to the sums.
    QString campo;
    QString mascara;
    bool soma = false;
    bool brancoQuandoZero = false;
};

// The sheet being written: the next row, and the widest text of each column.
class Folha {
public:
    // Keeps references to the workbook and the column table, so both must outlive the sheet; the
    // tables below are static for the workbook's whole filling.
    Folha(txlsx::Workbook& xls, int indice, const std::vector<Coluna>& colunas)
        : m_xls(xls), m_indice(indice), m_colunas(colunas), m_larguras(colunas.size(), 0.0)
    {
    }

    void cabecalho(const DadosSintetico& dados)
    {
        // The captions come from the first row of the report's dataset; with no row or no such
        // field the cell gets an empty text.
        const tdb::DataSet& r = dados.Q_Relatorio;
        const auto texto = [&r](const char* campo) {
            const int c = r.fieldIndex(QString::fromLatin1(campo));
            return r.isEmpty() || c < 0 ? QString() : r.value(0, c).toString();
        };
        // Cells are addressed column first, then row. These go straight to the workbook and not
        // through texto(), so a long title does not widen the first column.
        m_xls.writeText(m_indice, 0, 0, RB_Relatorio::Titulo);
        m_xls.setCellFormat(m_indice, 0, 0, negrito());
        m_xls.writeText(m_indice, 0, 1, QStringLiteral("Empresa:"));
        m_xls.writeText(m_indice, 1, 1, texto("P_EMPRESA"));
        m_xls.writeText(m_indice, 0, 2, QStringLiteral("Período:"));
        m_xls.writeText(m_indice, 1, 2, texto("P_PERIODO"));
    }

    void titulos(int colunasFixas)
    {
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            texto(static_cast<int>(i), kLinhaTitulos, m_colunas[i].titulo, true);
        }
        // Everything down to the title row stays in view while the data scrolls, along with the
        // first colunasFixas columns.
        m_xls.freezePanes(m_indice, kLinhaTitulos + 1, colunasFixas);
        // Data starts right under the titles. Without this call m_linha would still be 0 and the
        // rows would overwrite the header.
        m_linha = kLinhaTitulos + 1;
    }

    void linhaDados(const tdb::DataSet& ds, int linha)
    {
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            const Coluna& c = m_colunas[i];
            const int coluna = ds.fieldIndex(c.campo);
            const QVariant valor = coluna < 0 ? QVariant() : ds.value(linha, coluna);
            // A null stays an empty cell instead of turning into 0 or an empty text; the other
            // columns keep their places because the index still advances.
            if (valor.isNull())
                continue;
            // The mask alone decides the cell's type: without one the value is written as text,
            // with one as a number that the spreadsheet can calculate with.
            if (c.mascara.isEmpty())
                texto(static_cast<int>(i), m_linha, valor.toString(), false);
            else
                numero(static_cast<int>(i), m_linha, valor.toDouble(), false);
        }
        ++m_linha;
    }

    // A bold totals row: the caption in the first column, the sums under
    // the summed columns.
    void linhaTotais(const QString& legenda, const std::vector<double>& somas)
    {
        if (!legenda.isEmpty())
            texto(0, m_linha, legenda, true);
        // somas runs parallel to the columns, with unused zeros under those not summed. The first
        // column must not be summed, or its number would replace the caption.
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            if (m_colunas[i].soma)
                numero(static_cast<int>(i), m_linha, somas[i], true);
        }
        ++m_linha;
    }

    void ajustarLarguras()
    {
        // Call it after the last row. A longest text of 28 characters gives a width of 30, and a
        // short column never falls below the default width.
        for (size_t i = 0; i < m_larguras.size(); ++i)
            m_xls.setColumnWidth(m_indice, static_cast<int>(i),
                                 std::max(txlsx::kDefaultColumnWidth, m_larguras[i] + kFolga));
    }

private:
    static txlsx::CellFormat negrito()
    {
        txlsx::CellFormat f;
        f.bold = true;
        return f;
    }

    void texto(int coluna, int linha, const QString& valor, bool emNegrito)
    {
        m_xls.writeText(m_indice, coluna, linha, valor);
        if (emNegrito)
            m_xls.setCellFormat(m_indice, coluna, linha, negrito());
        alargar(coluna, valor);
    }

    void numero(int coluna, int linha, double valor, bool emNegrito)
    {
        const Coluna& c = m_colunas[static_cast<size_t>(coluna)];
        m_xls.writeFloat(m_indice, coluna, linha, valor);
        txlsx::CellFormat f;
        // The cell holds the full value and only its format rounds it, so sums made in the
        // spreadsheet keep the decimals.
        f.numberFormat = formatoNumerico(c.mascara, c.brancoQuandoZero);
        f.bold = emNegrito;
        m_xls.setCellFormat(m_indice, coluna, linha, f);
        // Measured as displayed, not as stored: 1234567.5 under kValor takes 12 characters with
        // its separators and two decimals.
        alargar(coluna, trep::formatMask(c.mascara, valor, tapp::FormatSettings::process()));
    }

    void alargar(int coluna, const QString& texto)
    {
        double& largura = m_larguras[static_cast<size_t>(coluna)];
        largura = std::max(largura, double(texto.size()));
    }

    txlsx::Workbook& m_xls;
    int m_indice;
    const std::vector<Coluna>& m_colunas;
    std::vector<double> m_larguras;
    int m_linha = 0;
};

// Running sums of the summed columns over a dataset's rows.
class Somas {
public:
    explicit Somas(const std::vector<Coluna>& colunas) : m_colunas(colunas), m_valores(colunas.size(), 0.0) {}

    void somar(const tdb::DataSet& ds, int linha)
    {
        for (size_t i = 0; i < m_colunas.size(); ++i) {
            const int coluna = ds.fieldIndex(m_colunas[i].campo);
            if (m_colunas[i].soma && coluna >= 0)
                m_valores[i] += ds.value(linha, coluna).toDouble();
        }
    }
    const std::vector<double>& valores() const { return m_valores; }
    void zerar() { std::fill(m_valores.begin(), m_valores.end(), 0.0); }

private:
    const std::vector<Coluna>& m_colunas;
    std::vector<double> m_valores;
};

QString Campo(const tdb::DataSet& ds, int linha, const char* campo)
{
    const int c = ds.fieldIndex(QString::fromLatin1(campo));
    return c < 0 ? QString() : ds.value(linha, c).toString();
}

// A plain table: the rows, then one "Total" row.
void Tabela(txlsx::Workbook& xls, int indice, const DadosSintetico& dados, const QString& nome,
            const tdb::DataSet& ds, const std::vector<Coluna>& colunas, int colunasFixas)
{
    xls.renameSheet(indice, nome);
    Folha folha(xls, indice, colunas);
    folha.cabecalho(dados);
    folha.titulos(colunasFixas);
    Somas total(colunas);
    // An empty dataset skips the loop and still gets its titles and a total row of zeros.
    for (int linha = 0; linha < ds.rowCount(); ++linha) {
        folha.linhaDados(ds, linha);
        total.somar(ds, linha);
    }
    folha.linhaTotais(QStringLiteral("Total"), total.valores());
    folha.ajustarLarguras();
}

// The slaughter: each sex's kinds, the sex's totals below them, and the
// totals of every row ("Bovinos") at the end, as the report groups them.
void Abate(txlsx::Workbook& xls, int indice, const DadosSintetico& dados)
{
    // Only quantities, weights and total values are summed. The yield and the per-head, per-arroba
    // and per-kilo columns are ratios, whose sum would mean nothing, so they stay blank in the
    // totals rows.
    static const std::vector<Coluna> colunas = {
        {QStringLiteral("Sexo"), QStringLiteral("TIPO_SEXO"), QString()},
        {QStringLiteral("Espécie"), QStringLiteral("DESCRICAO_GENERO"), QString()},
        {QStringLiteral("Cabeças"), QStringLiteral("CABECAS"), kInteiro, true},
        {QStringLiteral("Peso Vivo"), QStringLiteral("PESO_VIVO"), kPeso, true},
        {QStringLiteral("Peso Morto"), QStringLiteral("PESO_MORTO"), kPeso, true},
        {QStringLiteral("Quebra / Rend."), QStringLiteral("QUEBRA_RENDIMENTO"), kPeso},
        {QStringLiteral("Kg / Cabeça"), QStringLiteral("PESO_CABECA"), kPeso},
        {QStringLiteral("@ / Cabeça"), QStringLiteral("ARROBA_CABECA"), kValor},
        {QStringLiteral("Valor Compra Total"), QStringLiteral("VALOR_TOTAL"), kValor, true},
        {QStringLiteral("Valor Compra / Cab"), QStringLiteral("VALOR_CABECA"), kValor},
        {QStringLiteral("Valor Compra / @"), QStringLiteral("VALOR_ARROBA"), kValor},
        {QStringLiteral("Valor Compra / KG"), QStringLiteral("VALOR_PESO"), kValor},
    };
    const tdb::DataSet& ds = dados.Q_Abate;
    xls.renameSheet(indice, nomeAbate());
    Folha folha(xls, indice, colunas);
    folha.cabecalho(dados);
    folha.titulos(2);
    Somas sexo(colunas);
    Somas total(colunas);
    for (int linha = 0; linha < ds.rowCount(); ++linha) {
        folha.linhaDados(ds, linha);
        sexo.somar(ds, linha);
        total.somar(ds, linha);
        // The last-row test comes first, so the next row is read only when there is one. Rows must
        // arrive grouped by SEXO: M, M, F closes a group after the second and third rows, but M,
        // F, M would give M two totals.
        const bool fimDoSexo = linha + 1 == ds.rowCount() || Campo(ds, linha + 1, "SEXO") != Campo(ds, linha, "SEXO");
        if (fimDoSexo) {
            // The group is compared by SEXO but captioned by TIPO_SEXO; when that is empty,
            // trimming leaves just "Total".
            folha.linhaTotais(QStringLiteral("Total %1").arg(Campo(ds, linha, "TIPO_SEXO")).trimmed(), sexo.valores());
            // Only the sex's sums restart; total keeps running to the "Bovinos" row.
            sexo.zerar();
        }
    }
    folha.linhaTotais(QStringLiteral("Bovinos"), total.valores());
    folha.ajustarLarguras();
}

void Compras(txlsx::Workbook& xls, int indice, const DadosSintetico& dados)
{
    // Zeros show blank in the three numeric columns, in the total row too, as it uses the same
    // format.
    static const std::vector<Coluna> colunas = {
        {QStringLiteral("Produto"), QStringLiteral("CODIGO_PRODUTO"), QString()},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO_PRODUTO"), QString()},
        {QStringLiteral("Quantidade"), QStringLiteral("QTDE_NOTA"), kInteiro, true, true},
        {QStringLiteral("Peso"), QStringLiteral("PESO_NOTA"), kPeso, true, true},
        {QStringLiteral("Valor Total"), QStringLiteral("VALOR_NOTA"), kValor, true, true},
    };
    Tabela(xls, indice, dados, nomeCompras(), dados.Q_Compras, colunas, 2);
}

void ValoresPorPrazo(txlsx::Workbook& xls, int indice, const DadosSintetico& dados)
{
    // The term in days is a number but not summed, which leaves its column free for the "Total"
    // caption.
    static const std::vector<Coluna> colunas = {
        {QStringLiteral("Prazo (dias)"), QStringLiteral("PRAZO_MEDIO"), kInteiro},
        {QStringLiteral("Abate"), QStringLiteral("VALOR_ABATE"), kValor, true},
        {QStringLiteral("Compra"), QStringLiteral("VALOR_COMPRA"), kValor, true},
        {QStringLiteral("Total"), QStringLiteral("VALOR_RESUMO"), kValor, true},
    };
    Tabela(xls, indice, dados, nomeValoresPorPrazo(), dados.Q_ValorPorPrazo, colunas, 1);
}

void ResumoPorPrazo(txlsx::Workbook& xls, int indice, const DadosSintetico& dados)
{
    // Percentages are summed as stored and rounded only for display: 33.4, 33.3 and 33.3 show as
    // 33, 33 and 33 over a total of 100.
    static const std::vector<Coluna> colunas = {
        {QStringLiteral("Prazo Pagamento"), QStringLiteral("DESCRICAO"), QString()},
        {QStringLiteral("Abate Valor"), QStringLiteral("VALOR_ABATE"), kValor, true},
        {QStringLiteral("Abate %"), QStringLiteral("PERCENTUAL_ABATE"), kInteiro, true},
        {QStringLiteral("Compra Valor"), QStringLiteral("VALOR_COMPRA"), kValor, true},
        {QStringLiteral("Compra %"), QStringLiteral("PERCENTUAL_COMPRA"), kInteiro, true},
        {QStringLiteral("Total Valor"), QStringLiteral("VALOR_RESUMO"), kValor, true},
        {QStringLiteral("Total %"), QStringLiteral("PERCENTUAL_RESUMO"), kInteiro, true},
    };
    Tabela(xls, indice, dados, nomeResumoPorPrazo(), dados.Q_ResumoPorPrazoPagamento, colunas, 1);
}

} // namespace

QString nomeAbate() { return QStringLiteral("Abate"); }
QString nomeCompras() { return QStringLiteral("Compras"); }
QString nomeValoresPorPrazo() { return QStringLiteral("Valores por Prazo"); }
// At 29 characters this is close to the 31 that Excel accepts in a sheet name.
QString nomeResumoPorPrazo() { return QStringLiteral("Resumo por Prazo de Pagamento"); }

QString formatoNumerico(const QString& mascara, bool brancoQuandoZero)
{
    return exportacao::formatoNumerico(mascara, brancoQuandoZero);
}

void montar(DadosSintetico& dados, txlsx::Workbook& xls)
{
    // Demands the state of a fresh workbook, one sheet without cells, because the first table
    // takes over sheet 0 and the others are appended after it. It throws before anything is
    // written.
    if (xls.sheetCount() != 1 || !xls.sheet(0).cells().empty())
        throw txlsx::Error(QStringLiteral("The summary goes into a new workbook"));
    Abate(xls, 0, dados);
    Compras(xls, xls.appendSheet(), dados);
    ValoresPorPrazo(xls, xls.appendSheet(), dados);
    ResumoPorPrazo(xls, xls.appendSheet(), dados);
}

void gravar(DadosSintetico& dados, const QString& caminho)
{
    // The workbook is filled in memory first, so an error in montar() leaves before the path is
    // used.
    txlsx::Workbook xls;
    montar(dados, xls);
    xls.save(caminho);
}

} // namespace planilharesumo

#pragma once
#include <QString>

class DadosSintetico;
namespace txlsx {
class Workbook;
}

// The whole summary report as a workbook, one sheet per block, in the order
// the report prints them: "Abate" (per sex its kinds, the sex's totals, then
// the "Bovinos" totals), "Compras" (per product, then the total), "Valores por
// Prazo" (the values of each payment term in days) and "Resumo por Prazo de
// Pagamento" (the split by bracket with its percentages and totals).
//
// Every sheet starts with the report's title, the company and the period,
// then one row of column titles, which stays in view (frozen) with the
// columns that name a row. Numbers are number cells shown with the report's
// masks (a purchase column's zero shows blank, as printed); totals are bold
// values, not formulas, so every reader shows them. Columns are as wide as
// their longest text as shown under the process's format settings.
namespace planilharesumo {

// Sheet names, in order.
QString nomeAbate();
QString nomeCompras();
QString nomeValoresPorPrazo();
QString nomeResumoPorPrazo();

// Rows above the column titles, and the row of the titles (from 0).
constexpr int kLinhaTitulos = 4;

// Fills an empty workbook (its one sheet becomes the first) from the datasets
// of a finished summary run; reads them by row, so their cursors stay put.
void montar(DadosSintetico& dados, txlsx::Workbook& xls);

// Builds the workbook and saves it at `caminho` through the checked writer:
// written whole beside the target, then renamed over it. Throws txlsx::Error
// naming the file and the cause; an existing file then stays as it was.
void gravar(DadosSintetico& dados, const QString& caminho);

// A report mask ("#,0.00;-#,0.00") as a spreadsheet number format
// ("#,##0.00;-#,##0.00"); with `brancoQuandoZero` a zero shows nothing.
QString formatoNumerico(const QString& mascara, bool brancoQuandoZero = false);

} // namespace planilharesumo

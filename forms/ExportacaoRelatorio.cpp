#include "forms/ExportacaoRelatorio.h"

#include "platform/app/Error.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/xlsx/Workbook.h"

#include <QDesktopServices>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace exportacao {

namespace {

const QString kNomePlanilha = QStringLiteral("Relatório");
constexpr int kFolgaTitulo = 3;
constexpr int kFolgaValor = 10;
// A typed column's air beside its widest text.
constexpr int kFolgaTipada = 2;
const QString kFormatoData = QStringLiteral("dd/mm/yyyy");

// Walks the rows from the first with the grids that show them frozen, so a
// long export does not repaint them row by row.
class PercursoRegistros {
public:
    explicit PercursoRegistros(tdb::DataSet& registros) : m_registros(registros)
    {
        m_registros.disableControls();
        m_registros.first();
    }
    ~PercursoRegistros() { m_registros.enableControls(); }
    PercursoRegistros(const PercursoRegistros&) = delete;
    PercursoRegistros& operator=(const PercursoRegistros&) = delete;

private:
    tdb::DataSet& m_registros;
};

// A cell of a typed field; a null leaves the cell empty, since 0 is a value
// of its own (a term of 0 days is paid on sight).
void escreverTipado(txlsx::Workbook& xls, int coluna, int linha, const tdb::Field& campo)
{
    if (campo.IsNull())
        return;
    switch (campo.type()) {
    case tdb::FieldType::Float:
        xls.writeFloat(0, coluna, linha, campo.AsFloat());
        break;
    case tdb::FieldType::Integer: {
        const qlonglong valor = campo.AsInteger();
        // A value past 32 bits still goes in whole, as a float cell.
        if (valor >= std::numeric_limits<int>::min() && valor <= std::numeric_limits<int>::max())
            xls.writeInteger(0, coluna, linha, static_cast<int>(valor));
        else
            xls.writeFloat(0, coluna, linha, static_cast<double>(valor));
        break;
    }
    case tdb::FieldType::DateTime:
        xls.writeDateTime(0, coluna, linha, campo.AsDateTime());
        break;
    default:
        xls.writeText(0, coluna, linha, campo.displayText());
    }
}

// The number format of a typed cell: a number shows through its field's
// mask, a date without a time of day as a date, one with a time with its time.
QString formatoTipado(const tdb::Field& campo)
{
    switch (campo.type()) {
    case tdb::FieldType::Float:
    case tdb::FieldType::Integer:
        return formatoNumerico(campo.displayFormat(), false);
    case tdb::FieldType::DateTime:
        return campo.AsDateTime().time() == QTime(0, 0) ? kFormatoData
                                                         : QString::fromLatin1(txlsx::Workbook::kDateTimeFormat);
    default:
        return QString();
    }
}

// How wide the text of a typed cell shows in a spreadsheet: numbers through
// their field's mask (in the general format up to 11 characters), date-times
// in their number format.
int larguraTipada(const tdb::Field& campo)
{
    if (campo.IsNull())
        return 0;
    const QString mascara = campo.displayFormat();
    switch (campo.type()) {
    case tdb::FieldType::Float:
        return mascara.isEmpty() ? QString::number(campo.AsFloat(), 'g', 10).length()
                                 : trep::formatMask(mascara, campo.AsFloat()).length();
    case tdb::FieldType::Integer:
        return mascara.isEmpty() ? QString::number(campo.AsInteger()).length()
                                 : trep::formatMask(mascara, campo.AsInteger()).length();
    case tdb::FieldType::DateTime:
        return formatoTipado(campo).length();
    default:
        return campo.displayText().length();
    }
}

// The name a spreadsheet program gives its n-th sheet, in the clerk's language.
QString nomePlanilhaVazia(int indice)
{
    return QStringLiteral("Planilha%1").arg(indice + 1);
}

void alargarColuna(txlsx::Workbook& xls, int coluna, int comprimento, int folga)
{
    if (xls.columnWidth(0, coluna) < comprimento)
        xls.setColumnWidth(0, coluna, comprimento + folga);
}

void escreverDetectado(txlsx::Workbook& xls, int coluna, int linha, const tdb::Field& campo)
{
    const QString texto = campo.displayText();
    const tapp::FormatSettings& fs = tapp::FormatSettings::process();
    double numero = 0;
    QDateTime data;
    if (textoComoNumero(texto, fs, &numero))
        xls.writeFloat(0, coluna, linha, campo.AsFloat());
    else if (textoComoDataHora(texto, fs, &data))
        // The date as its text reads: a text field holds no date-time of its own.
        xls.writeDateTime(0, coluna, linha, data);
    else if (!texto.isEmpty())
        xls.writeText(0, coluna, linha, texto);
}

int colunasExportadas(const tdb::DataSet& registros, int colunas)
{
    if (colunas < 0 || colunas > registros.fieldCount())
        throw tapp::Error(QStringLiteral("Número de colunas inválido: %1 (a consulta tem %2).")
                              .arg(colunas)
                              .arg(registros.fieldCount()));
    return colunas == 0 ? registros.fieldCount() : colunas;
}

} // namespace

void gravarPlanilhaTipada(txlsx::Workbook& xls, tdb::DataSet& registros, const QString& caminho)
{
    xls.clearSheet(0);
    xls.setFileName(caminho);
    const int vazia = xls.appendSheet();
    xls.renameSheet(vazia, nomePlanilhaVazia(vazia));
    xls.renameSheet(0, kNomePlanilha);

    const std::vector<int> ordem = registros.displayOrder();
    PercursoRegistros percurso(registros);
    std::vector<int> larguras(ordem.size(), 0);
    for (size_t coluna = 0; coluna < ordem.size(); ++coluna) {
        const QString titulo = registros.field(ordem[coluna]).displayName();
        xls.writeText(0, static_cast<int>(coluna), 0, titulo);
        larguras[coluna] = titulo.length();
    }
    for (int linha = 1; !registros.eof(); registros.next(), ++linha) {
        for (size_t coluna = 0; coluna < ordem.size(); ++coluna) {
            const tdb::Field campo = registros.field(ordem[coluna]);
            const int c = static_cast<int>(coluna);
            escreverTipado(xls, c, linha, campo);
            const QString formato = campo.IsNull() ? QString() : formatoTipado(campo);
            if (!formato.isEmpty())
                xls.setCellFormat(0, c, linha, txlsx::CellFormat{formato, false});
            larguras[coluna] = std::max(larguras[coluna], larguraTipada(campo));
        }
    }
    // Wide enough for every value, so no number or date shows as "###".
    for (size_t coluna = 0; coluna < ordem.size(); ++coluna)
        xls.setColumnWidth(0, static_cast<int>(coluna), larguras[coluna] + kFolgaTipada);
    xls.save();
}

void gravarPlanilhaDetectada(tdb::DataSet& registros, const QString& caminho, int colunas)
{
    const int total = colunasExportadas(registros, colunas);
    txlsx::Workbook xls;
    PercursoRegistros percurso(registros);
    for (int linha = 1; !registros.eof(); registros.next(), ++linha) {
        for (int coluna = 0; coluna < total; ++coluna) {
            const tdb::Field campo = registros.field(coluna);
            if (linha == 1) {
                const QString titulo = campo.displayName();
                alargarColuna(xls, coluna, titulo.length(), kFolgaTitulo);
                xls.writeText(0, coluna, 0, titulo);
            }
            if (!campo.IsNull())
                alargarColuna(xls, coluna, campo.displayText().length(), kFolgaValor);
            escreverDetectado(xls, coluna, linha, campo);
        }
    }
    xls.save(caminho);
}

QStringList tiposArquivo(int idioma)
{
    const QString planilha[] = {QStringLiteral("Pasta de trabalho do Excel (*.xlsx)"),
                                QStringLiteral("Libro de Excel (*.xlsx)"), QStringLiteral("Excel Workbook (*.xlsx)")};
    return {planilha[idioma >= 1 && idioma <= 3 ? idioma - 1 : 0], QStringLiteral("PDF (*.pdf)")};
}

QString formatoNumerico(const QString& mascara, bool brancoQuandoZero)
{
    QStringList secoes = mascara.split(QLatin1Char(';'));
    for (QString& s : secoes)
        s.replace(QStringLiteral("#,0"), QStringLiteral("#,##0"));
    if (brancoQuandoZero) {
        while (secoes.size() < 2)
            secoes << QLatin1Char('-') + secoes.first();
        secoes = secoes.mid(0, 2) << QString();
    }
    return secoes.join(QLatin1Char(';'));
}

QString nomeArquivoSugerido(const QStringList& partes, const QString& extensao)
{
    QStringList limpas;
    for (QString parte : partes) {
        // What no file system takes in a name, nor a shell without quotes
        // can be trusted with: a date's "/" would make it a folder.
        for (QChar& c : parte)
            if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.category() == QChar::Other_Control)
                c = QLatin1Char('-');
        parte = parte.simplified();
        while (!parte.isEmpty() && (parte.front() == QLatin1Char('-') || parte.front() == QLatin1Char('.')
                                    || parte.front() == QLatin1Char(' ')))
            parte.remove(0, 1);
        while (!parte.isEmpty() && (parte.back() == QLatin1Char('-') || parte.back() == QLatin1Char('.')
                                    || parte.back() == QLatin1Char(' ')))
            parte.chop(1);
        if (!parte.isEmpty())
            limpas << parte;
    }
    const QString nome = limpas.isEmpty() ? QStringLiteral("Relatório") : limpas.join(QStringLiteral(" - "));
    return nome + QLatin1Char('.') + extensao;
}

bool textoComoNumero(const QString& texto, const tapp::FormatSettings& fs, double* valor)
{
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty())
        return false;
    QString c;
    c.reserve(limpo.size());
    for (const QChar ch : limpo) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            c += ch;
        else if (ch == fs.decimalSeparator)
            c += QLatin1Char('.');
        else if (ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char('e') || ch == QLatin1Char('E'))
            c += ch;
        else
            return false;
    }
    bool ok = false;
    const double numero = c.toDouble(&ok);
    if (!ok || !std::isfinite(numero))
        return false;
    *valor = numero;
    return true;
}

bool textoComoDataHora(const QString& texto, const tapp::FormatSettings& fs, QDateTime* valor)
{
    const QString limpo = texto.trimmed();
    const int espaco = limpo.indexOf(QLatin1Char(' '));
    const QString parteData = espaco < 0 ? limpo : limpo.left(espaco);
    const QString parteHora = espaco < 0 ? QString() : limpo.mid(espaco + 1).trimmed();

    QString padrao = fs.qtDatePattern();
    padrao.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    const QDate data = QDate::fromString(parteData, padrao);
    if (!data.isValid())
        return false;
    QTime hora(0, 0);
    if (!parteHora.isEmpty()) {
        hora = QTime::fromString(parteHora, QStringLiteral("H:mm:ss"));
        if (!hora.isValid())
            hora = QTime::fromString(parteHora, QStringLiteral("H:mm"));
        if (!hora.isValid())
            return false;
    }
    // UTC has no daylight-saving gaps, so every date and time read exists.
    *valor = QDateTime(data, hora, Qt::UTC);
    return true;
}

void gravarPdf(trep::Report& relatorio, const QString& caminho)
{
    if (caminho.isEmpty())
        throw trep::ReportError(QStringLiteral("Nome do arquivo de saída não informado."));
    // The report is shared with the window's Imprime and the preview: once
    // the file is written it prints as before, through the print dialog,
    // never again into this file.
    const auto restaurar = qScopeGuard([&relatorio, dispositivo = relatorio.deviceType(),
                                        dialogo = relatorio.showPrintDialog(), arquivo = relatorio.outputFileName()] {
        relatorio.setDeviceType(dispositivo);
        relatorio.setShowPrintDialog(dialogo);
        relatorio.setOutputFileName(arquivo);
    });
    relatorio.setDeviceType(trep::Report::DeviceType::PDFFile);
    relatorio.setShowPrintDialog(false);
    relatorio.setOutputFileName(caminho);
    // The report's PDF device writes through an output file: a new file
    // beside the target, checked, then renamed over it.
    relatorio.print();
}

AbridorPlanilha AbridorPlanilha::sistema()
{
    AbridorPlanilha abridor;
    abridor.abrirNoDesktop = [](const QUrl& endereco) { return QDesktopServices::openUrl(endereco); };
    abridor.localizarPrograma = [](const QString& programa) { return QStandardPaths::findExecutable(programa); };
    abridor.iniciarPrograma = [](const QString& programa, const QStringList& argumentos) -> qint64 {
        qint64 pid = 0;
        if (!QProcess::startDetached(programa, argumentos, QString(), &pid))
            return 0;
        return pid > 0 ? pid : 1;
    };
    return abridor;
}

QStringList programasEscritorio()
{
    return {QStringLiteral("libreoffice"), QStringLiteral("soffice")};
}

AbridorPlanilha& abridorPlanilha()
{
    static AbridorPlanilha abridor = AbridorPlanilha::sistema();
    return abridor;
}

} // namespace exportacao

/*
 * Holds five constant tables of field names and turns them into lists of map entries on the heap.
 * The initialisation function builds the lists from the tables, the accessors lend them out, and
 * the finalisation function frees them. All of these work on one shared structure reached through
 * g_lists. Pointers taken from an accessor must not be used after finalisation.
 */
#include "UDeDadosParaJSON.h"

#include <array>
#include <stdexcept>

// The names arrive by value and are moved into the fields, so a caller that passes temporaries
// pays for no copy.
TDeDadosParaJSON::TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
      FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon)
{
}

// Takes over the entry and appends it without looking at the key. A repeated or empty key
// therefore gives a further pair, and a position in the list equals the number of pairs added
// before it.
void TDeDadosParaJSONList::add(QString key, std::unique_ptr<TDeDadosParaJSON> entry)
{
    m_items.emplace_back(std::move(key), std::move(entry));
}

void TDeDadosParaJSONList::clear()
{
    // Entries go one by one in list order; their destructors cannot fail, so
    // every entry is reached.
    for (auto& item : m_items)
        item.second.reset();
    // The standard does not fix the order in which a vector destroys its elements. By now the
    // pointers are null, so only the keys are left to destroy and the order of the entries stays
    // as described.
    m_items.clear();
}

// The checked at() throws std::out_of_range for a bad index. A negative one is caught too: -1
// becomes the largest size_t, which lies past the end. The reference is good only until the list
// is next changed.
const QString& TDeDadosParaJSONList::key(int index) const
{
    return m_items.at(static_cast<size_t>(index)).first;
}

// Lends the entry, and the list stays its owner: the pointer dangles once clear or the list's
// destructor has run. Adding pairs does not move the entry itself, because the vector holds only a
// pointer to it. A bad index throws as in key.
TDeDadosParaJSON* TDeDadosParaJSONList::entry(int index) const
{
    return m_items.at(static_cast<size_t>(index)).second.get();
}

namespace {

// A boleto entry: the key is the column name.
struct ColumnField {
    // Points to a string literal, so the tables own nothing and need no clean-up.
    const char* column;
    const char* field;
    TJSONTipoCampo type;
};

// An entry of the beneficiary, account and agreement lists: only the key, the
// service's field name, is known; the entry's names stay empty.
struct KeyOnly {
    const char* field;
    TJSONTipoCampo type;
};

// The size must match the rows: too many fail to compile, while too few leave zeroed rows with
// null names at the end. Rows with an empty column all get the same empty key, so they can be told
// apart by position or by field name only. The table holds nothing but literals and enum values,
// so it is filled before any dynamic initialisation and can be read at load.
const std::array<ColumnField, 58> kBoleto{{
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "TituloCodDesconto2", tpString},
    {"", "TituloDataDesconto2", tpString},
    {"", "TituloValorDescontoTaxa2", tpString},
    {"", "TituloCodigoJuros", tpString},
    {"", "TituloDataJuros", tpString},
    {"", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "TituloCodBaixaDevolucao", tpString},
    {"", "TituloPrazoBaixa", tpString},
    {"", "TituloSacadorAvalista", tpString},
    {"", "TituloSacadorAvalistaEndereco", tpString},
    {"", "TituloSacadorAvalistaCidade", tpString},
    {"", "TituloSacadorAvalistaCEP", tpString},
    {"", "TituloSacadorAvalistaUF", tpString},
    {"", "TituloInscricaoSacadorAvalista", tpString},
    {"", "TituloEmissaoBoleto", tpString},
    {"", "TituloCategoria", tpString},
    {"", "TituloPostagemBoleto", tpString},
    {"", "TituloCodEmissaoBloqueto", tpString},
    {"", "TituloOutrosAcrescimos", tpString},
    {"", "TituloInformacoesAdicionais", tpString},
    {"", "TituloInstrucoes", tpString},
    {"", "TituloParcela", tpString},
    {"", "TituloVariacaoCarteira", tpString},
    {"", "TituloCodigoReferencia", tpString},
    {"", "TituloTipoCobranca", tpString},
}};

// A single row, still kept as an array so that the same buildList template can turn it into a
// list.
const std::array<ColumnField, 1> kImpressao{{
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
}};

const std::array<KeyOnly, 11> kCedente{{
    {"CedenteRazaoSocial", tpString},
    {"CedenteNomeFantasia", tpString},
    {"CedenteCPFCNPJ", tpString},
    {"CedenteEnderecoLogradouro", tpString},
    {"CedenteEnderecoNumero", tpString},
    {"CedenteEnderecoComplemento", tpString},
    {"CedenteEnderecoBairro", tpString},
    {"CedenteEnderecoCEP", tpString},
    {"CedenteEnderecoCidadeIBGE", tpString},
    {"CedenteTelefone", tpString},
    {"CedenteEmail", tpString},
}};

const std::array<KeyOnly, 10> kConta{{
    {"ContaCodigoBanco", tpString},
    {"ContaAgencia", tpString},
    {"ContaAgenciaDV", tpString},
    {"ContaNumero", tpString},
    {"ContaNumeroDV", tpString},
    {"ContaTipo", tpString},
    {"ContaCodigoBeneficiario", tpString},
    {"ContaCodigoEmpresa", tpString},
    {"ContaValidacaoAtiva", tpBoolean},
    {"ContaImpressaoAtualizada", tpBoolean},
}};

// The types differ from row to row here, and the type is the one thing besides the key that
// reaches the finished list.
const std::array<KeyOnly, 15> kConvenio{{
    {"ConvenioNumero", tpString},
    {"ConvenioDescricao", tpString},
    {"ConvenioCarteira", tpString},
    {"ConvenioEspecie", tpString},
    {"ConvenioPadraoCNAB", tpString},
    {"ConvenioReiniciarDiariamente", tpBoolean},
    {"ConvenioNumeroRemessa", tpString},
    {"ConvenioUtilizaVan", tpBoolean},
    {"Conta", tpInteger},
    {"ConvenioDensidaDeRemessa", tpInteger},
    {"ConvenioApiId", tpString},
    {"ConvenioApiKey", tpString},
    {"ConvenioApiSecret", tpString},
    {"ConvenioEstacao", tpString},
    {"ConvenioNossoNumeroBanco", tpBoolean},
}};

// Makes one entry for each row in table order, with the column name serving both as key and as the
// entry's first name. The row for VALOR becomes the key "VALOR" with an entry of "VALOR",
// "TituloValor" and tpMoney. N is deduced, so a table can grow without a change here.
template <size_t N>
std::unique_ptr<TDeDadosParaJSONList> buildList(const std::array<ColumnField, N>& rows)
{
    auto list = std::make_unique<TDeDadosParaJSONList>();
    for (const ColumnField& row : rows) {
        const QString column = QString::fromLatin1(row.column);
        list->add(column, std::make_unique<TDeDadosParaJSON>(column, QString::fromLatin1(row.field), row.type));
    }
    return list;
}

// Chosen by the row type of the table. The field name goes into the key and not into the entry:
// "ContaValidacaoAtiva" gives that key and an entry with two empty names and tpBoolean. Code that
// looks for the service's name in these lists must read key, not NomeColunaAPI.
template <size_t N>
std::unique_ptr<TDeDadosParaJSONList> buildList(const std::array<KeyOnly, N>& rows)
{
    auto list = std::make_unique<TDeDadosParaJSONList>();
    for (const KeyOnly& row : rows)
        list->add(QString::fromLatin1(row.field), std::make_unique<TDeDadosParaJSON>(QString(), QString(), row.type));
    return list;
}

// In building and destruction order.
struct Lists {
    std::unique_ptr<TDeDadosParaJSONList> boleto;
    std::unique_ptr<TDeDadosParaJSONList> impressao;
    std::unique_ptr<TDeDadosParaJSONList> cedente;
    std::unique_ptr<TDeDadosParaJSONList> conta;
    std::unique_ptr<TDeDadosParaJSONList> convenio;
};

// A function-local static: the start block builds the lists when the library
// loads, possibly before this file's own static initialisation has run.
Lists& g_lists()
{
    // Created on the first call, whoever makes it, with all five pointers null. That is why an
    // accessor called before initialisation returns null.
    static Lists lists;
    return lists;
}

} // namespace

void UDeDadosParaJSON_Initialization()
{
    // The boleto list stands for all five. Finalisation resets it with the others, so an
    // initialisation after that builds everything anew.
    if (g_lists().boleto)
        return;
    g_lists().boleto = buildList(kBoleto);
    g_lists().impressao = buildList(kImpressao);
    g_lists().cedente = buildList(kCedente);
    g_lists().conta = buildList(kConta);
    g_lists().convenio = buildList(kConvenio);
}

void UDeDadosParaJSON_Finalization()
{
    // Walks over the addresses of the owners, since a unique_ptr cannot be copied into the braces.
    // Left to the destructor of Lists, the members would go in reverse, convenio first; this loop
    // gives the order from boleto to convenio. Resetting a null pointer does nothing, so a second
    // call is harmless.
    for (auto* list : {&g_lists().boleto, &g_lists().impressao, &g_lists().cedente, &g_lists().conta, &g_lists().convenio})
        list->reset();
}

// This accessor and the four below lend a plain pointer and pass on no ownership, so callers must
// not delete it.
TDeDadosParaJSONList* ListaBoleto() { return g_lists().boleto.get(); }
TDeDadosParaJSONList* ListaImpressao() { return g_lists().impressao.get(); }
TDeDadosParaJSONList* ListaCedente() { return g_lists().cedente.get(); }
TDeDadosParaJSONList* ListaConta() { return g_lists().conta.get(); }
TDeDadosParaJSONList* ListaConvenio() { return g_lists().convenio.get(); }

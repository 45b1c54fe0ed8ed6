// The dataset-to-JSON field map: the five lists, entry by entry, and their
// building and freeing.
#include "jsonmap/UDeDadosParaJSON.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace {

// boleto and keyed fill this by position, so reordering the members would silently swap key,
// column and field, which are all strings.
struct Expected {
    QString key;
    QString column;
    QString field;
    TJSONTipoCampo type;
};

// Boleto entries: key and column are the same.
Expected boleto(const char* column, const char* field, TJSONTipoCampo type = tpString)
{
    // The one text serves as both key and dataset column, so an empty column also expects an empty
    // key, which twenty-six entries have.
    return {QString::fromLatin1(column), QString::fromLatin1(column), QString::fromLatin1(field), type};
}

// Entries known only by their service field name, which is the key.
Expected keyed(const char* field, TJSONTipoCampo type = tpString)
{
    // The empty column and field are expectations too: the comparison checks them, so an entry of
    // these lists that gained either one would fail.
    return {QString::fromLatin1(field), QString(), QString(), type};
}

// Position matters as much as content, because entry i here is compared with entry i of the built
// list. VALOR is row 23, the index 22 that a later test reads directly, so a row inserted above it
// breaks both tests.
const std::vector<Expected> kBoleto{
    boleto("LOCAL_PAGAMENTO", "TituloLocalPagamento"),
    boleto("CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"),
    boleto("DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"),
    boleto("ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"),
    boleto("CODIGO_BANCO", "CedenteContaCodigoBanco"),
    boleto("CNPJ_CLIENTE", "SacadoCPFCNPJ"),
    boleto("EMAIL_FINANCEIRO", "SacadoEmail"),
    boleto("ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"),
    boleto("BAIRRO", "SacadoEnderecoBairro"),
    boleto("CEP", "SacadoEnderecoCep"),
    boleto("CIDADE", "SacadoEnderecoCidade"),
    boleto("COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"),
    boleto("ENDERECO", "SacadoEnderecoLogradouro"),
    boleto("SacadoEnderecoPais", "SacadoEnderecoPais"),
    boleto("UF", "SacadoEnderecoUf"),
    boleto("NOME_CLIENTE", "SacadoNome"),
    boleto("SacadoTelefone", "SacadoTelefone"),
    boleto("SacadoCelular", "SacadoCelular"),
    boleto("DATA_EMISSAO", "TituloDataEmissao"),
    boleto("DATA_VENCIMENTO", "TituloDataVencimento"),
    boleto("NUMERO_TITULO_BANCO", "TituloNossoNumero"),
    boleto("NUMERO_TITULO", "TituloNumeroDocumento"),
    boleto("VALOR", "TituloValor", tpMoney),
    boleto("ACEITE_COBRANCA", "TituloAceite"),
    boleto("TituloDocEspecie", "TituloDocEspecie"),
    boleto("", "TituloCodDesconto"),
    boleto("DATA_DESCONTO", "TituloDataDesconto"),
    boleto("DESCONTO", "TituloValorDescontoTaxa"),
    boleto("", "TituloCodDesconto2"),
    boleto("", "TituloDataDesconto2"),
    boleto("", "TituloValorDescontoTaxa2"),
    boleto("", "TituloCodigoJuros"),
    boleto("", "TituloDataJuros"),
    boleto("", "TituloValorJuros"),
    boleto("TituloCodigoMulta", "TituloCodigoMulta"),
    boleto("TituloDataMulta", "TituloDataMulta"),
    boleto("MULTA", "TituloValorMultaTaxa"),
    boleto("TituloCodProtesto", "TituloCodProtesto"),
    boleto("DIAS_PROTESTO", "TituloPrazoProtesto"),
    boleto("", "TituloCodBaixaDevolucao"),
    boleto("", "TituloPrazoBaixa"),
    boleto("", "TituloSacadorAvalista"),
    boleto("", "TituloSacadorAvalistaEndereco"),
    boleto("", "TituloSacadorAvalistaCidade"),
    boleto("", "TituloSacadorAvalistaCEP"),
    boleto("", "TituloSacadorAvalistaUF"),
    boleto("", "TituloInscricaoSacadorAvalista"),
    boleto("", "TituloEmissaoBoleto"),
    boleto("", "TituloCategoria"),
    boleto("", "TituloPostagemBoleto"),
    boleto("", "TituloCodEmissaoBloqueto"),
    boleto("", "TituloOutrosAcrescimos"),
    boleto("", "TituloInformacoesAdicionais"),
    boleto("", "TituloInstrucoes"),
    boleto("", "TituloParcela"),
    boleto("", "TituloVariacaoCarteira"),
    boleto("", "TituloCodigoReferencia"),
    boleto("", "TituloTipoCobranca"),
};

const std::vector<Expected> kImpressao{
    boleto("TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger),
};

const std::vector<Expected> kCedente{
    keyed("CedenteRazaoSocial"),        keyed("CedenteNomeFantasia"),   keyed("CedenteCPFCNPJ"),
    keyed("CedenteEnderecoLogradouro"), keyed("CedenteEnderecoNumero"), keyed("CedenteEnderecoComplemento"),
    keyed("CedenteEnderecoBairro"),     keyed("CedenteEnderecoCEP"),    keyed("CedenteEnderecoCidadeIBGE"),
    keyed("CedenteTelefone"),           keyed("CedenteEmail"),
};

const std::vector<Expected> kConta{
    keyed("ContaCodigoBanco"),
    keyed("ContaAgencia"),
    keyed("ContaAgenciaDV"),
    keyed("ContaNumero"),
    keyed("ContaNumeroDV"),
    keyed("ContaTipo"),
    keyed("ContaCodigoBeneficiario"),
    keyed("ContaCodigoEmpresa"),
    keyed("ContaValidacaoAtiva", tpBoolean),
    keyed("ContaImpressaoAtualizada", tpBoolean),
};

// The types vary here, so a plain keyed(...) is itself a statement that the entry is tpString.
// Conta is an integer although the entries around it are strings and booleans.
const std::vector<Expected> kConvenio{
    keyed("ConvenioNumero"),
    keyed("ConvenioDescricao"),
    keyed("ConvenioCarteira"),
    keyed("ConvenioEspecie"),
    keyed("ConvenioPadraoCNAB"),
    keyed("ConvenioReiniciarDiariamente", tpBoolean),
    keyed("ConvenioNumeroRemessa"),
    keyed("ConvenioUtilizaVan", tpBoolean),
    keyed("Conta", tpInteger),
    keyed("ConvenioDensidaDeRemessa", tpInteger),
    keyed("ConvenioApiId"),
    keyed("ConvenioApiKey"),
    keyed("ConvenioApiSecret"),
    keyed("ConvenioEstacao"),
    keyed("ConvenioNossoNumeroBanco", tpBoolean),
};

// Ties one accessor to its expected table, so a single loop can check the five lists.
struct ListCase {
    const char* name;
    // Holds the accessor and not its result: the table is built once, while the lists are created
    // anew for each test and are null outside one.
    std::function<TDeDadosParaJSONList*()> list;
    const std::vector<Expected>* expected;
    // Written out by hand although the table knows its size, so a row lost from the table by
    // mistake is noticed before the lists are compared.
    size_t count;
};

const ListCase kLists[] = {
    {"boleto", ListaBoleto, &kBoleto, 58},   {"print", ListaImpressao, &kImpressao, 1},
    {"beneficiary", ListaCedente, &kCedente, 11}, {"account", ListaConta, &kConta, 10},
    {"agreement", ListaConvenio, &kConvenio, 15},
};

// Builds the lists before each test and frees them after it, so no list pointer may be kept from
// one test to the next.
class FieldMapTest : public ::testing::Test {
protected:
    void SetUp() override { UDeDadosParaJSON_Initialization(); }
    void TearDown() override { UDeDadosParaJSON_Finalization(); }
};

TEST(FieldMapTypes, OrdinalsFollowTheDeclaredOrder)
{
    // The literals tie each name to a number: tpString must be 0 and tpMoney 6. Inserting or
    // moving a type shifts the later ordinals and fails here.
    const TJSONTipoCampo order[] = {tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(i, static_cast<int>(order[i]));
}

TEST_F(FieldMapTest, EveryListHoldsItsEntriesInOrder)
{
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        const TDeDadosParaJSONList* list = c.list();
        ASSERT_NE(nullptr, list);
        // Both sizes are asserted, not just expected, because the loop below indexes the table
        // with the list's positions and would read past its end if the list were longer.
        ASSERT_EQ(c.count, c.expected->size());
        ASSERT_EQ(static_cast<int>(c.count), list->count());
        for (int i = 0; i < list->count(); ++i) {
            // Counted from 1, so a failure message names the row as one counts it in the table.
            SCOPED_TRACE(i + 1);
            const Expected& e = (*c.expected)[static_cast<size_t>(i)];
            // Stops before the three comparisons below, which call through this pointer.
            ASSERT_NE(nullptr, list->entry(i));
            EXPECT_EQ(e.key, list->key(i));
            EXPECT_EQ(e.column, list->entry(i)->NomeColunaDataSet());
            EXPECT_EQ(e.field, list->entry(i)->NomeColunaAPI());
            EXPECT_EQ(e.type, list->entry(i)->TipoDoCampoJSON());
        }
    }
}

TEST_F(FieldMapTest, BoletoListHasRepeatedEmptyKeysOneMoneyFieldAndSelfNamedEntries)
{
    const TDeDadosParaJSONList* list = ListaBoleto();
    ASSERT_NE(nullptr, list);
    // The keys are not unique: the empty one repeats, so a lookup by key could not tell these
    // entries apart and position is what identifies them.
    int emptyKeys = 0;
    QStringList selfNamed;
    QList<int> nonString;
    for (int i = 0; i < list->count(); ++i) {
        const TDeDadosParaJSON* entry = list->entry(i);
        if (list->key(i).isEmpty())
            ++emptyKeys;
        // Gathers the entries whose key is the service's own field name. The order is that of the
        // list, so the comparison at the end checks order as well as membership.
        if (!list->key(i).isEmpty() && list->key(i) == entry->NomeColunaAPI())
            selfNamed << list->key(i);
        // Stored counted from 1, which is why 23 is expected below while the same entry is read at
        // index 22.
        if (entry->TipoDoCampoJSON() != tpString)
            nonString << i + 1;
    }
    EXPECT_EQ(26, emptyKeys);
    EXPECT_EQ(QList<int>{23}, nonString);
    EXPECT_EQ(tpMoney, list->entry(22)->TipoDoCampoJSON());
    EXPECT_EQ(QStringLiteral("VALOR"), list->key(22));
    EXPECT_EQ(QStringList({"SacadoEnderecoPais", "SacadoTelefone", "SacadoCelular", "TituloDocEspecie",
                           "TituloCodigoMulta", "TituloDataMulta", "TituloCodProtesto"}),
              selfNamed);
}

TEST(FieldMapLists, OutOfRangeIndexThrows)
{
    TDeDadosParaJSONList list;
    // With one entry, index 1 is the first one past the end and -1 the one before the start, so
    // both bounds are tried at their edge. The list is local and needs no initialisation.
    list.add(QStringLiteral("A"), std::make_unique<TDeDadosParaJSON>(QStringLiteral("A"), QString(), tpString));
    EXPECT_THROW(list.key(1), std::out_of_range);
    EXPECT_THROW(list.entry(-1), std::out_of_range);
}

TEST(FieldMapLifecycle, ListsExistOnlyBetweenInitialisationAndFinalisation)
{
    // Reads the accessors afresh at each call, since the pointers change with every initialisation
    // and finalisation.
    auto allNull = [] {
        return !ListaBoleto() && !ListaImpressao() && !ListaCedente() && !ListaConta() && !ListaConvenio();
    };
    // This test has no fixture, so it first brings the lists to the freed state itself. That also
    // checks that freeing with nothing built is harmless.
    UDeDadosParaJSON_Finalization();
    EXPECT_TRUE(allNull());

    // The second round shows that the lists can be built again after being freed, with the same
    // counts.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        UDeDadosParaJSON_Initialization();
        TDeDadosParaJSONList* boletoList = ListaBoleto();
        ASSERT_NE(nullptr, boletoList);
        EXPECT_EQ(58, boletoList->count());
        // A missing list gives -1 and a readable failure instead of a call through null.
        EXPECT_EQ(15, ListaConvenio() ? ListaConvenio()->count() : -1);

        // A second initialisation keeps the lists already built.
        UDeDadosParaJSON_Initialization();
        // The same address and still 58 entries: a second call neither replaces the list nor
        // appends to it, which would give 116.
        EXPECT_EQ(boletoList, ListaBoleto());
        EXPECT_EQ(58, ListaBoleto()->count());

        UDeDadosParaJSON_Finalization();
        EXPECT_TRUE(allNull());
        // Freeing twice in a row must leave the accessors null, not touch the freed lists again.
        UDeDadosParaJSON_Finalization();
        EXPECT_TRUE(allNull());
    }
}

} // namespace

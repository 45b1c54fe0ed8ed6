#pragma once
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The field map between the columns of a receivable-title data set and the JSON
// fields of the boleto registration service. The module builds the five lists
// at load and frees them at unload; nothing in the module reads them.

// How a value is written in the service's JSON.
enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One entry of the map. Either name may be empty.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);

    const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void setNomeColunaDataSet(const QString& value) { FNomeColunaDataSet = value; }

    const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
    void setNomeColunaAPI(const QString& value) { FNomeColunaAPI = value; }

    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo value) { FTipoDoCampoJSON = value; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// An ordered list of (key, entry) pairs that owns its entries. Keys need not be
// unique: the boleto list has many empty ones.
class TDeDadosParaJSONList {
public:
    TDeDadosParaJSONList() = default;
    TDeDadosParaJSONList(const TDeDadosParaJSONList&) = delete;
    TDeDadosParaJSONList& operator=(const TDeDadosParaJSONList&) = delete;
    ~TDeDadosParaJSONList() { clear(); }

    void add(QString key, std::unique_ptr<TDeDadosParaJSON> entry);
    // Destroys the entries from first to last and empties the list.
    void clear();

    int count() const { return static_cast<int>(m_items.size()); }
    const QString& key(int index) const;
    TDeDadosParaJSON* entry(int index) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> m_items;
};

// Builds the five lists (boleto, print, beneficiary, account, agreement). Once
// built, a further call keeps them as they are.
void UDeDadosParaJSON_Initialization();
// Destroys the five lists in the same order; afterwards the accessors return
// null. Does nothing when they are not built.
void UDeDadosParaJSON_Finalization();

// The lists; null before initialisation and after finalisation.
TDeDadosParaJSONList* ListaBoleto();
TDeDadosParaJSONList* ListaImpressao();
TDeDadosParaJSONList* ListaCedente();
TDeDadosParaJSONList* ListaConta();
TDeDadosParaJSONList* ListaConvenio();

/*
 * Supplies the fixed lists from which the register rows are written and random names are drawn.
 * Each function builds and returns a new list, and no state is kept between calls. Order carries
 * meaning in several of them, because DemoMasterData numbers entries by position or refers to them
 * by index. Adding at the end keeps existing codes, while inserting or reordering shifts them; any
 * change of length can also alter what random draws pick.
 */
#include "plantdb/DemoNames.h"

namespace plantdb::demonames {

QList<State> states()
{
    return {{"AC", "ACRE"},           {"AL", "ALAGOAS"},          {"AM", "AMAZONAS"},
            {"AP", "AMAPÁ"},          {"BA", "BAHIA"},            {"CE", "CEARÁ"},
            {"DF", "DISTRITO FEDERAL"}, {"ES", "ESPÍRITO SANTO"}, {"GO", "GOIÁS"},
            {"MA", "MARANHÃO"},       {"MG", "MINAS GERAIS"},     {"MS", "MATO GROSSO DO SUL"},
            {"MT", "MATO GROSSO"},    {"PA", "PARÁ"},             {"PB", "PARAÍBA"},
            {"PE", "PERNAMBUCO"},     {"PI", "PIAUÍ"},            {"PR", "PARANÁ"},
            {"RJ", "RIO DE JANEIRO"}, {"RN", "RIO GRANDE DO NORTE"}, {"RO", "RONDÔNIA"},
            {"RR", "RORAIMA"},        {"RS", "RIO GRANDE DO SUL"}, {"SC", "SANTA CATARINA"},
            {"SE", "SERGIPE"},        {"SP", "SÃO PAULO"},        {"TO", "TOCANTINS"}};
}

// The position from 1 becomes the city code, so the second entry is city 2. Prefixes must differ
// from each other, since two equal ones would produce the same postal codes twice, and 74999 must
// stay unused because unassignedCep() relies on it having no city.
QList<Municipality> municipalities()
{
    return {{"GO", "GOIÂNIA", 74000},          {"GO", "RIO VERDE", 75900},
            {"GO", "JATAÍ", 75800},            {"GO", "MINEIROS", 75830},
            {"GO", "ANÁPOLIS", 75000},         {"GO", "PORANGATU", 76550},
            {"GO", "SÃO MIGUEL DO ARAGUAIA", 76590}, {"GO", "IPORÁ", 76200},
            {"MT", "CUIABÁ", 78000},           {"MT", "RONDONÓPOLIS", 78700},
            {"MT", "CÁCERES", 78200},          {"MT", "BARRA DO GARÇAS", 78600},
            {"MT", "JUÍNA", 78320},            {"MT", "ÁGUA BOA", 78635},
            {"MT", "SINOP", 78550},            {"MS", "CAMPO GRANDE", 79000},
            {"MS", "DOURADOS", 79800},         {"MS", "TRÊS LAGOAS", 79600},
            {"MS", "COXIM", 79400},            {"MS", "AQUIDAUANA", 79200},
            {"MS", "NAVIRAÍ", 79950},          {"MG", "UBERABA", 38000},
            {"MG", "UBERLÂNDIA", 38400},       {"MG", "MONTES CLAROS", 39400},
            {"MG", "PATOS DE MINAS", 38700},   {"MG", "ITUIUTABA", 38300},
            {"SP", "ARAÇATUBA", 16000},        {"SP", "PRESIDENTE PRUDENTE", 19000},
            {"SP", "BARRETOS", 14780},         {"SP", "SÃO JOSÉ DO RIO PRETO", 15000},
            {"SP", "LINS", 16400},             {"TO", "ARAGUAÍNA", 77800},
            {"TO", "GURUPI", 77400},           {"TO", "PARAÍSO DO TOCANTINS", 77600},
            {"PA", "MARABÁ", 68500},           {"PA", "REDENÇÃO", 68550},
            {"PA", "XINGUARA", 68555},         {"BA", "BARREIRAS", 47800},
            {"BA", "ITAPETINGA", 45700},       {"BA", "VITÓRIA DA CONQUISTA", 45000},
            {"RO", "JI-PARANÁ", 76900},        {"RO", "CACOAL", 76960},
            {"RO", "VILHENA", 76980},          {"PR", "UMUARAMA", 87500},
            {"PR", "PARANAVAÍ", 87700}};
}

// Position gives the company code, and a smaller requested number cuts the list from its end, so
// the first entry is present in any run. Each postal code is a listed municipality's prefix
// followed by 000, which writePlaces() registers. The activity scales the daily counts: 0.85 of 90
// purchases a month is about 76 at scale 1. The third entry has no purchase unit and so covers the
// case without a parameter row.
QList<Company> companies()
{
    return {{"Frigorífico São João Ltda", "FRIGO SÃO JOÃO", "75900000", "GO", "@", 1.0},
            {"Carnes Planalto Indústria e Comércio S.A.", "PLANALTO", "78700000", "MT", "KG", 0.85},
            {"Frigovale Alimentação Ltda", "FRIGOVALE", "79600000", "MS", "", 0.7},
            {"Matadouro Rio Claro Ltda", "RIO CLARO", "38000000", "MG", "@", 0.6},
            {"Frigorífico Boa Esperança S.A.", "BOA ESPERANÇA", "77800000", "TO", "KG", 0.5}};
}

// Species refer to these by position from 1, so kind 4 is TOURO; reordering would relabel the
// species.
QStringList kinds()
{
    return {"BOI", "VACA", "NOVILHA", "TOURO", "BÚFALO", "BÚFALA"};
}

// Numbered from 1 like the kinds: group 1 for cattle, group 2 for buffalo.
QStringList speciesGroups()
{
    return {"BOVINOS", "BUBALINOS"};
}

// After the texts come kind, group, live weight in kilograms, price factor and share. The shares
// add up to 100, so they read as percentages. With a steer price of 300, the factor 0.92 puts a
// cow at 276. Ids must stay unique because the weighing class ids are derived from them.
QList<Species> species()
{
    return {{1, "BOI GORDO", "M", 1, 1, 520, 1.00, 40},
            {2, "VACA GORDA", "F", 2, 1, 440, 0.92, 28},
            {3, "NOVILHA PRECOCE", "F", 3, 1, 370, 0.96, 14},
            {4, "TOURO", "M", 4, 1, 610, 0.93, 6},
            {5, "BÚFALO", "M", 5, 2, 520, 0.85, 6},
            {6, "BÚFALA", "F", 6, 2, 460, 0.82, 6}};
}

// The eight MP entries come first and are addressed by position from 0 in supplierKinds(), which
// here is the sequence number minus 1. The PA and IN entries have zero prices and weights;
// writeProducts() registers them without passing those figures on to the catalog.
QList<Product> products()
{
    return {{1, "1001", "CARCAÇA BOVINA RESFRIADA", "KG", "MP", 17.5, 21.5, 3000, 12000, 130},
            {2, "1002", "TRASEIRO BOVINO RESFRIADO", "KG", "MP", 22.0, 27.0, 1500, 8000, 60},
            {3, "1003", "DIANTEIRO BOVINO RESFRIADO", "KG", "MP", 15.5, 19.0, 1500, 8000, 55},
            {4, "1004", "MIÚDOS BOVINOS CONGELADOS", "KG", "MP", 6.0, 9.0, 500, 3000, 0},
            {5, "1005", "COURO BOVINO VERDE", "PC", "MP", 3.0, 5.0, 2000, 9000, 35},
            {6, "1006", "SEBO BOVINO INDUSTRIAL", "KG", "MP", 4.0, 6.0, 3000, 15000, 0},
            {7, "1007", "SAL GROSSO PARA CHARQUE", "KG", "MP", 0.8, 1.2, 5000, 20000, 0},
            {8, "1008", "RETALHO BOVINO INDUSTRIAL", "KG", "MP", 12.0, 15.0, 800, 5000, 0},
            {9, "2001", "PICANHA BOVINA RESFRIADA", "KG", "PA", 0, 0, 0, 0, 0},
            {10, "2002", "CONTRAFILÉ BOVINO RESFRIADO", "KG", "PA", 0, 0, 0, 0, 0},
            {11, "2003", "CHARQUE BOVINO 5 KG", "PC", "PA", 0, 0, 0, 0, 0},
            {12, "3001", "EMBALAGEM A VÁCUO 30X40", "UN", "IN", 0, 0, 0, 0, 0}};
}

// Used for ranchers who are natural persons, each with one first name and two surnames.
QStringList firstNames()
{
    return {"JOÃO",    "JOSÉ",     "ANTÔNIO",  "FRANCISCO", "CARLOS",   "PAULO",    "PEDRO",   "LUCAS",
            "LUIZ",    "MARCOS",   "GABRIEL",  "RAFAEL",    "DANIEL",   "MARCELO",  "BRUNO",   "EDUARDO",
            "FELIPE",  "RODRIGO",  "MANOEL",   "MARIA",     "ANA",      "FRANCISCA", "ANTÔNIA", "ADRIANA",
            "JULIANA", "MÁRCIA",   "FERNANDA", "PATRÍCIA",  "ALINE",    "SEBASTIÃO", "GERALDO", "VALDIR",
            "ODAIR",   "WALDEMAR", "ROMEU",    "ARLINDO",   "JOAQUIM",  "BENEDITO", "ORLANDO", "CONCEIÇÃO"};
}

// Also names farms, rancher companies and every second supplier, so a change here reaches well
// beyond personal names.
QStringList surnames()
{
    return {"SILVA",     "SANTOS",   "OLIVEIRA",  "SOUZA",    "RODRIGUES", "FERREIRA", "ALVES",    "PEREIRA",
            "LIMA",      "GOMES",    "COSTA",     "RIBEIRO",  "MARTINS",   "CARVALHO", "ALMEIDA",  "LOPES",
            "SOARES",    "FERNANDES", "VIEIRA",   "BARBOSA",  "ROCHA",     "DIAS",     "NASCIMENTO", "ANDRADE",
            "MOREIRA",   "NUNES",    "MARQUES",   "MACHADO",  "MENDES",    "FREITAS",  "CARDOSO",  "RAMOS",
            "GONÇALVES", "SANTANA",  "TEIXEIRA",  "ARAÚJO",   "CAMARGO",   "QUEIROZ",  "BORGES",   "GUIMARÃES"};
}

// The whole list is registered, with the position from 1 as the id.
QStringList advisers()
{
    return {"ADEMIR BORGES", "CLÁUDIO MACHADO", "EDSON QUEIROZ", "GILMAR ROCHA",
            "HÉLIO CAMARGO", "JAIR NUNES",      "NILTON FREITAS", "OSMAR TEIXEIRA"};
}

} // namespace plantdb::demonames

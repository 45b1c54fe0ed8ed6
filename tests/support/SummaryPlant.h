#pragma once
#include <QStringList>

namespace testsupport {

// A small plant for the summary's workbook and charts, company 1 buying cattle
// by the arroba. Every settlement's total equals its lines' gross value, so a
// line's value is its weight / 15 x price.
//
// Slaughter (lot date, kind, sex, heads, carcass kg, price per @ -> value):
//   2023-03-20 BOI  M  1   300  270 ->  5.400   (13 months before March 2024)
//   2023-06-10 BOI  M  2   600  280 -> 11.200
//   2024-01-15 BOI  M  4  1200  290 -> 23.200
//   2024-03-05 BOI  M 10  3000  300 -> 60.000   } one settlement
//   2024-03-05 VACA F  5  1200  250 -> 20.000   }
// Purchases received (type, product, kg x price -> value):
//   2023-11-30 X SEBO 100 x 2    (not a counted reception type)
//   2024-01-31 23:59 R SEBO 400 x 3 -> 1.200
//   2024-02-11 R COURO 100 x 5 -> 500
//   2024-03-03 R SEBO 1000 x 2,50 -> 2.500;  R OSSO 0 x 1 -> 0 (nothing invoiced)
// No purchases at all from 2023-12-01 to 2024-01-30.
QStringList SummaryPlantRows();

} // namespace testsupport

#pragma once
#include <QString>

class LookupGrid;

// Sorting a grid over a query by a click on a column title. Whatever statement
// the query holds is cut at its first "where" and its first "order by" and
// rebuilt as one line with the clicked column's ORDER BY; a second click on
// the same column turns the order to descending, a third back to ascending.
// The comments "/* ORDER ASC */" and "/* ORDER DESC */" left in the statement
// are how the current direction is recognised.
namespace gridsort {

// The statement after a click on the title of fieldName, from the old text
// (its lines joined by line breaks, with one after the last line).
QString sortedText(const QString& oldText, const QString& fieldName);

// Re-sorts the grid's query by the clicked column and reopens it, keeping the
// query's parameter values. When the database rejects the rebuilt statement
// (or it no longer carries the same parameters), says "Erro no filtro!", puts
// the old statement back, reopens it and ends the command with the silent
// abort. A grid over anything but a query is left alone.
void sortByTitle(LookupGrid& grid, int column);

} // namespace gridsort

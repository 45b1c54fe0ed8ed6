#pragma once
#include "platform/db/DataSet.h"

#include <QMetaType>
#include <QVariant>

#include <vector>

namespace tdb {

// The field type of values of a Qt type (Unknown for a kind it does not know).
FieldType fieldTypeOf(QMetaType type);

// Settles each field's type from what the statement declared (the type
// already in `fields`, Unknown where the driver could not tell) and from
// every value of the column, never from its first row alone: a column that
// holds any fraction is a Float field, as is a column declared as a float
// whose values all happen to be whole. Whole numbers of a Float field become
// doubles, so that every value of a column reads as the field's type. A
// column whose values are of kinds that do not mix (text among numbers, for
// instance) is a String field, its values left as they are.
void inferFieldTypes(std::vector<FieldDef>& fields, std::vector<std::vector<QVariant>>& rows);

// The same settling a row at a time, for rows that are not held as read.
class FieldTypeInference {
public:
    explicit FieldTypeInference(size_t columns);
    void observe(const std::vector<QVariant>& row);
    // Settles the types of `fields`; returns the columns whose whole numbers
    // must become doubles.
    std::vector<size_t> settle(std::vector<FieldDef>& fields) const;

private:
    std::vector<FieldType> m_held;
    std::vector<bool> m_whole;  // some value is a whole number
};

// A value that a Float field holds as a double.
bool isWholeNumber(const QVariant& value);

// A value bound to a statement as SQL NULL: none, or a null text, bytes,
// date or time, as Qt's drivers bind them.
bool isNullBinding(const QVariant& value);

} // namespace tdb

/*
 * Works out one type per column from the values seen in it and finds which whole numbers must
 * become doubles. Rows pass through observe one at a time; settle then merges the result with the
 * declared types and names the columns to convert. inferFieldTypes runs both over rows in memory
 * and converts them in place.
 */
#include "platform/db/FieldTypes.h"

#include <QDateTime>

namespace tdb {

FieldType fieldTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

namespace {

FieldType valueType(const QVariant& v)
{
    return v.isNull() ? FieldType::Unknown : fieldTypeOf(v.metaType());
}

// The type of a column that holds values of types a and b.
FieldType joined(FieldType a, FieldType b)
{
    // Unknown yields to the other side, so null values leave a column's type alone.
    if (a == FieldType::Unknown || a == b)
        return b;
    if (b == FieldType::Unknown)
        return a;
    // Integer with Float widens to Float; other mixed pairs become String, and a column once
    // String stays String.
    const bool numbers = (a == FieldType::Integer || a == FieldType::Float) && (b == FieldType::Integer || b == FieldType::Float);
    return numbers ? FieldType::Float : FieldType::String;
}

} // namespace

FieldTypeInference::FieldTypeInference(size_t columns)
    : m_held(columns, FieldType::Unknown)
    , m_whole(columns, false)
{
}

void FieldTypeInference::observe(const std::vector<QVariant>& row)
{
    for (size_t c = 0; c < m_held.size() && c < row.size(); ++c) {
        const FieldType t = valueType(row[c]);
        m_held[c] = joined(m_held[c], t);
        // Kept apart because m_held forgets it: after 1 and 2.5 it says only Float, yet the 1
        // still needs converting.
        m_whole[c] = m_whole[c] || t == FieldType::Integer;
    }
}

std::vector<size_t> FieldTypeInference::settle(std::vector<FieldDef>& fields) const
{
    std::vector<size_t> widened;
    for (size_t c = 0; c < fields.size() && c < m_held.size(); ++c) {
        FieldType type = m_held[c];
        if (type == FieldType::Unknown)
            type = fields[c].type;  // no values: what the statement declared
        else if (type == FieldType::Integer && fields[c].type == FieldType::Float)
            type = FieldType::Float;  // whole values of a float column
        fields[c].type = type;
        // A Float column that held only fractions is not listed, as it has nothing to convert.
        if (type == FieldType::Float && m_whole[c])
            widened.push_back(c);
    }
    return widened;
}

bool isWholeNumber(const QVariant& value)
{
    return valueType(value) == FieldType::Integer;
}

bool isNullBinding(const QVariant& v)
{
    // In Qt 6 a QVariant holding a null QString is not itself null, so the contained value is
    // asked below.
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    default:
        return false;
    }
}

void inferFieldTypes(std::vector<FieldDef>& fields, std::vector<std::vector<QVariant>>& rows)
{
    FieldTypeInference inference(fields.size());
    for (const auto& row : rows)
        inference.observe(row);
    const std::vector<size_t> widened = inference.settle(fields);
    if (widened.empty())
        return;
    // Conversion waits until every row is observed, since a fraction in the last row can still
    // make the column Float.
    for (auto& row : rows) {
        for (size_t c : widened) {
            if (c < row.size() && isWholeNumber(row[c]))
                row[c] = row[c].toDouble();
        }
    }
}

} // namespace tdb

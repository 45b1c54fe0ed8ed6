#include "platform/db/FieldTypes.h"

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
    if (a == FieldType::Unknown || a == b)
        return b;
    if (b == FieldType::Unknown)
        return a;
    const bool numbers = (a == FieldType::Integer || a == FieldType::Float) && (b == FieldType::Integer || b == FieldType::Float);
    return numbers ? FieldType::Float : FieldType::String;
}

} // namespace

void inferFieldTypes(std::vector<FieldDef>& fields, std::vector<std::vector<QVariant>>& rows)
{
    const size_t columns = fields.size();
    std::vector<FieldType> held(columns, FieldType::Unknown);
    std::vector<bool> whole(columns, false);  // some value is a whole number
    for (const auto& row : rows) {
        for (size_t c = 0; c < columns && c < row.size(); ++c) {
            const FieldType t = valueType(row[c]);
            held[c] = joined(held[c], t);
            whole[c] = whole[c] || t == FieldType::Integer;
        }
    }
    std::vector<size_t> widened;
    for (size_t c = 0; c < columns; ++c) {
        FieldType type = held[c];
        if (type == FieldType::Unknown)
            type = fields[c].type;  // no values: what the statement declared
        else if (type == FieldType::Integer && fields[c].type == FieldType::Float)
            type = FieldType::Float;  // whole values of a float column
        fields[c].type = type;
        if (type == FieldType::Float && whole[c])
            widened.push_back(c);
    }
    if (widened.empty())
        return;
    for (auto& row : rows) {
        for (size_t c : widened) {
            if (c < row.size() && valueType(row[c]) == FieldType::Integer)
                row[c] = row[c].toDouble();
        }
    }
}

} // namespace tdb

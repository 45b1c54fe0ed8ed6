/*
 * Keeps rows as columns of one-byte tags and eight-byte slots, with encode turning a QVariant into
 * such a pair and decode turning it back, so the two must agree on what a slot means under each
 * tag. Each column holds one tag and one slot per row, which lets a row number index any column.
 * Only value checks its position; the writers rely on the caller for a valid row.
 */
#include "platform/db/RowStore.h"

#include <cstring>

namespace tdb {

namespace {

template <class T>
std::uint64_t bitsOf(T value)
{
    // Copying the bytes keeps a double exact, negative zero included, where a cast would convert
    // the number. T may be at most eight bytes wide, or the copy would overrun bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

template <class T>
T fromBits(std::uint64_t bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

QVariant RowStore::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QVariant();
    return decode(m_columns[static_cast<size_t>(column)], static_cast<size_t>(row));
}

std::vector<QVariant> RowStore::row(int row) const
{
    std::vector<QVariant> values(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c)
        values[c] = value(row, static_cast<int>(c));
    return values;
}

void RowStore::widen(int columns)
{
    while (columnCount() < columns) {
        Column column;
        column.tags.assign(static_cast<size_t>(m_rows), Null);
        column.bits.assign(static_cast<size_t>(m_rows), 0);
        m_columns.push_back(std::move(column));
    }
}

void RowStore::append(const std::vector<QVariant>& values)
{
    insert(m_rows, values);
}

void RowStore::insert(int at, const std::vector<QVariant>& values)
{
    // Widening comes before the row count goes up: new columns get the old number of rows, then
    // the same extra slot as the rest. With 3 rows of 2 columns, inserting 3 values gives the new
    // column 3 nulls, then a fourth.
    widen(static_cast<int>(values.size()));
    const auto offset = static_cast<std::ptrdiff_t>(at);
    for (Column& column : m_columns) {
        column.tags.insert(column.tags.begin() + offset, Null);
        column.bits.insert(column.bits.begin() + offset, 0);
    }
    ++m_rows;
    replace(at, values);
}

void RowStore::replace(int row, const std::vector<QVariant>& values)
{
    widen(static_cast<int>(values.size()));
    // Columns beyond the given values become null, so a short row leaves nothing of the old one
    // visible.
    for (size_t c = 0; c < m_columns.size(); ++c)
        encode(m_columns[c], static_cast<size_t>(row), c < values.size() ? values[c] : QVariant());
}

void RowStore::set(int row, int column, const QVariant& value)
{
    widen(column + 1);
    encode(m_columns[static_cast<size_t>(column)], static_cast<size_t>(row), value);
}

void RowStore::remove(int row)
{
    const auto offset = static_cast<std::ptrdiff_t>(row);
    for (Column& column : m_columns) {
        // Only the tag and the slot go; texts and others keep their entries, because the slots of
        // other rows are indexes into them.
        column.tags.erase(column.tags.begin() + offset);
        column.bits.erase(column.bits.begin() + offset);
    }
    --m_rows;
}

void RowStore::clear()
{
    m_columns.clear();
    m_rows = 0;
}

void RowStore::squeeze()
{
    for (Column& column : m_columns) {
        // Stored texts stay readable without the index, but a text written afterwards is added
        // anew even if the column already has it.
        column.textIndex = QHash<QString, std::uint32_t>();
        column.tags.shrink_to_fit();
        column.bits.shrink_to_fit();
        column.texts.shrink_to_fit();
        column.others.shrink_to_fit();
    }
}

// A value replaced by an edit leaves its text or other value behind: edits
// are few, reads are many.
void RowStore::encode(Column& column, size_t at, const QVariant& value)
{
    std::uint8_t& tag = column.tags[at];
    std::uint64_t& bits = column.bits[at];
    // A null of a type stays what it is; only the untyped null has a tag.
    const int type = value.isNull() && value.isValid() ? QMetaType::User : value.typeId();
    switch (type) {
    case QMetaType::UnknownType:
        tag = Null;
        bits = 0;
        return;
    case QMetaType::Double:
        tag = Double;
        bits = bitsOf(value.toDouble());
        return;
    case QMetaType::LongLong:
        tag = LongLong;
        bits = bitsOf(value.toLongLong());
        return;
    case QMetaType::Int:
        tag = Int;
        // Widened to 64 bits first, so the value fills the slot and decode can narrow it back to
        // the same int.
        bits = bitsOf(static_cast<qint64>(value.toInt()));
        return;
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isNull())
            break;  // kept apart from the empty text, which compares equal
        auto found = column.textIndex.constFind(text);
        if (found == column.textIndex.cend()) {
            found = column.textIndex.insert(text, static_cast<std::uint32_t>(column.texts.size()));
            column.texts.push_back(text);
        }
        tag = Text;
        bits = *found;
        return;
    }
    default:
        break;
    }
    tag = Other;
    bits = column.others.size();
    column.others.push_back(value);
}

QVariant RowStore::decode(const Column& column, size_t at)
{
    const std::uint64_t bits = column.bits[at];
    switch (column.tags[at]) {
    case Double: return QVariant(fromBits<double>(bits));
    case LongLong: return QVariant(fromBits<qint64>(bits));
    case Int: return QVariant(static_cast<int>(fromBits<qint64>(bits)));
    case Text: return QVariant(column.texts[static_cast<size_t>(bits)]);
    case Other: return column.others[static_cast<size_t>(bits)];
    default: return QVariant();
    }
}

} // namespace tdb

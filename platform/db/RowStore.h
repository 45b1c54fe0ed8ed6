#pragma once
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <deque>
#include <vector>

namespace tdb {

// The rows of a dataset, column by column, in little more than the values'
// own size: a number in its 8 bytes and a tag, a text as an index into its
// column's texts, each distinct text of a column stored once. Reads give back
// the value stored, same type and same bits; a value of any other kind is
// kept as it came. A report of years of a large plant holds hundreds of
// thousands of rows of dozens of columns: a QVariant per cell costs four
// times as much.
class RowStore {
public:
    int rowCount() const { return m_rows; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }

    // Null (an invalid QVariant) outside the rows and columns.
    QVariant value(int row, int column) const;
    // One value per column; the store widens to the longest row appended.
    std::vector<QVariant> row(int row) const;

    void append(const std::vector<QVariant>& values);
    void insert(int at, const std::vector<QVariant>& values);
    void replace(int row, const std::vector<QVariant>& values);
    void set(int row, int column, const QVariant& value);
    void remove(int row);
    void clear();

    // Drops what only speeds up appending (the look-up of texts already
    // stored): for a store that is read from now on.
    void squeeze();

private:
    enum Tag : std::uint8_t { Null, Double, LongLong, Int, Text, Other };

    // Tags and numbers grow block by block: a vector doubled while a large
    // read appends would hold up to twice the rows, and three times while
    // it moves them.
    struct Column {
        std::deque<std::uint8_t> tags;
        std::deque<std::uint64_t> bits;  // the number, or the index of the text or other value
        std::vector<QString> texts;
        QHash<QString, std::uint32_t> textIndex;
        std::vector<QVariant> others;
    };

    void widen(int columns);
    void encode(Column& column, size_t at, const QVariant& value);
    static QVariant decode(const Column& column, size_t at);

    std::vector<Column> m_columns;
    int m_rows = 0;
};

} // namespace tdb

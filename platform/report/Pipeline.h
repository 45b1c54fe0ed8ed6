#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

namespace trep {

// The rows a report body prints: random access by row and column. A report
// resolves each field name to its column once (fieldIndex) and then reads by
// index, so an implementation only has to make value(row, column) cheap.
// Field names compare case-insensitively. A subclass that overrides
// value(row, column) adds `using Pipeline::value;` to keep the by-name read.
class Pipeline {
public:
    explicit Pipeline(QString name = QString()) : m_name(std::move(name)) {}
    virtual ~Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // Column of a field, -1 when there is none.
    virtual int fieldIndex(const QString& fieldName) const;

    // Convenience for one-off reads; throws ReportError for an unknown field.
    QVariant value(int row, const QString& fieldName) const;

private:
    QString m_name;
};

} // namespace trep

#pragma once
#include "platform/db/RowStore.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace tdb {

class Database;
class DataSet;

enum class FieldType { Unknown, String, Float, Integer, DateTime, Blob };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    QString displayLabel;  // empty: the name
    int size = 0;          // texts: maximum length, 0 = unlimited
};

// A value as grids and AsString show it: decimal separator and short date
// format of the process; null as empty text.
QString displayText(const QVariant& value);

// One column of a dataset's current row.
class Field {
public:
    Field(const DataSet* ds, int column) : m_ds(ds), m_column(column) {}
    QString name() const;
    QString displayName() const;
    FieldType type() const;
    int index() const { return m_column; }
    QVariant value() const;
    bool IsNull() const;
    double AsFloat() const;         // null and text that is no number read as 0
    qlonglong AsInteger() const;
    QString AsString() const;       // null reads as empty text
    QDateTime AsDateTime() const;   // null reads as an invalid date-time
    QString displayText() const;    // as a grid shows it
    QString displayFormat() const;  // the dataset's mask for the field

private:
    const DataSet* m_ds;
    int m_column;
};

// Rows held in memory with a current row, navigation and cached updates: edits,
// insertions and deletions change only these rows; nothing reaches the database
// unless code writes it. Hooks run around posting and deleting; a before-post
// hook refuses the post by throwing (tapp::SilentAbort after its own message).
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Hook = std::function<void(DataSet&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Structure and rows
    void setFields(const std::vector<FieldDef>& fields);
    void setRows(std::vector<std::vector<QVariant>> rows);
    void open();  // for in-memory datasets: becomes active with its rows
    virtual void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const FieldDef& fieldDef(int column) const { return m_fields.at(column); }
    int fieldIndex(const QString& name) const;  // -1 when absent; case-insensitive
    QStringList fieldNames() const;
    void setDisplayLabel(const QString& field, const QString& label);
    // How a number field shows: a display mask ("#,0.00;-#,0.00"); empty for
    // the general format. A new structure (setFields) drops the masks.
    void setDisplayFormat(const QString& field, const QString& mask);
    QString displayFormat(int column) const { return m_displayFormats.value(column); }
    // The order in which the fields are shown (an export's columns): the named
    // fields first, in the order given, then the others in field order. Field
    // indexes do not change. A new structure (setFields) drops the order.
    void setDisplayOrder(const QStringList& first);
    std::vector<int> displayOrder() const;
    Field field(int column) const;
    Field fieldByName(const QString& name) const;  // throws when absent
    Field operator[](const QString& name) const { return fieldByName(name); }

    int rowCount() const { return m_rows.rowCount(); }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    QVariant value(int row, int column) const;
    // Throws std::out_of_range outside the rows.
    std::vector<QVariant> row(int r) const;

    // Navigation
    int recNo() const { return m_current; }  // 0-based, -1 without rows
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);

    // Editing
    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row at the end
    void setValue(int column, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    void deleteRow();
    bool modified() const { return m_modified; }
    // The value the current row shows (edit buffer while editing).
    QVariant currentValue(int column) const;

    void setBeforePost(Hook h) { m_beforePost = std::move(h); }
    void setAfterPost(Hook h) { m_afterPost = std::move(h); }
    void setAfterDelete(Hook h) { m_afterDelete = std::move(h); }

    // Suspends change notifications (grids stop repainting while code walks).
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Called by a Database that goes away first.
    void forgetDatabase() { m_database = nullptr; }

signals:
    void dataChanged();                  // rows or structure changed
    void cellChanged(int row, int column);  // one value of the current row was set
    void currentChanged(int row);        // the current row moved
    void stateChanged();

protected:
    // Rows already in their store (a query's, filled as they were read).
    void setStoredRows(RowStore rows);
    void setActive();
    void notifyChanged();
    Database* m_database = nullptr;

private:
    void setCurrent(int row);

    std::vector<FieldDef> m_fields;
    std::vector<int> m_displayOrder;  // empty: field order
    QHash<int, QString> m_displayFormats;
    QHash<QString, int> m_index;  // upper-case name -> column
    RowStore m_rows;
    std::vector<QVariant> m_buffer;
    State m_state = State::Inactive;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    int m_disabled = 0;
    Hook m_beforePost, m_afterPost, m_afterDelete;
};

} // namespace tdb

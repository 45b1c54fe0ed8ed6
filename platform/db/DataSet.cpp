/*
 * Turns typed cell values into text, numbers and dates under the process's format settings, and
 * runs an in-memory table with one current row, an edit buffer and cached changes. A Field holds
 * only a dataset pointer and a column, so its reads follow the current row and, during an edit,
 * the buffer. Fields and rows are set first, then the dataset is opened; editing a closed one
 * throws. Values set during an edit reach the row store only through post(), which navigation
 * calls before it leaves the row.
 */
#include "platform/db/DataSet.h"

#include "platform/app/FormatSettings.h"
#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

#include <QLocale>

#include <stdexcept>

namespace tdb {

namespace {

// Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. Where that form would need
// an exponent, six fixed decimals are used instead, so 0.00001 gives 0.000010.
QString floatText(double v)
{
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(v, 'f', 6);
    // Replaced last, because QString::number writes a point whatever the locale.
    return s.replace(QLatin1Char('.'), tapp::FormatSettings::process().decimalSeparator);
}

QString dateTimeText(const QDateTime& dt)
{
    const QString date = dt.date().toString(tapp::FormatSettings::process().qtDatePattern());
    // A time of exactly midnight counts as a plain date, so a real 00:00:00 shows no time either.
    if (dt.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// ---- Field -------------------------------------------------------------------

QString Field::name() const { return m_ds->fieldDef(m_column).name; }

QString Field::displayName() const
{
    const FieldDef& d = m_ds->fieldDef(m_column);
    return d.displayLabel.isEmpty() ? d.name : d.displayLabel;
}

QString Field::displayFormat() const { return m_ds->displayFormat(m_column); }

FieldType Field::type() const { return m_ds->fieldDef(m_column).type; }

QVariant Field::value() const { return m_ds->currentValue(m_column); }

bool Field::IsNull() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid();
}

double Field::AsFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        s.replace(tapp::FormatSettings::process().decimalSeparator, QLatin1Char('.'));
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d : 0.0;
    }
    return v.toDouble();
}

qlonglong Field::AsInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Rounded, not truncated: 2.6 gives 3. Text takes the same path through AsFloat(), so it
    // follows the same separator rule.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return qRound64(AsFloat());
    return v.toLongLong();
}

QString Field::AsString() const
{
    return tdb::displayText(value());
}

QString displayText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(v.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::QDate:
        return v.toDate().toString(tapp::FormatSettings::process().qtDatePattern());
    default:
        return v.toString();
    }
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDate)
        return tapp::wallClock(v.toDate());
    if (v.typeId() == QMetaType::QString)
        return tapp::parseWallClock(v.toString());
    return tapp::wallClock(v.toDateTime());
}

QString Field::displayText() const { return AsString(); }

// ---- DataSet -----------------------------------------------------------------

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet()
{
    // Null when the database went first and called forgetDatabase().
    if (m_database)
        m_database->detachDataSet(this);
}

// Display order and masks are stored by column index, so they cannot outlive the old structure.
// The rows are left alone and no signal is sent.
void DataSet::setFields(const std::vector<FieldDef>& fields)
{
    m_fields = fields;
    m_displayOrder.clear();
    m_displayFormats.clear();
    m_index.clear();
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        const QString key = m_fields[i].name.toUpper();
        // The first of several equal names wins: with "Id" and "ID" the name finds column 0, and
        // the second is reachable by index only.
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

void DataSet::setRows(std::vector<std::vector<QVariant>> rows)
{
    RowStore store;
    for (std::vector<QVariant>& row : rows) {
        store.append(row);
        std::vector<QVariant>().swap(row);  // never both copies of all rows at once
    }
    setStoredRows(std::move(store));
}

// Replaces all rows and goes to the first one. An edit in progress is dropped without post(), so
// no hook runs; a closed dataset stays closed until it is opened.
void DataSet::setStoredRows(RowStore rows)
{
    m_rows = std::move(rows);
    m_rows.squeeze();
    m_buffer.clear();
    m_modified = false;
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    setCurrent(isEmpty() ? -1 : 0);
    notifyChanged();
}

void DataSet::open()
{
    setActive();
}

void DataSet::setActive()
{
    // State and position are complete before the first signal, so a slot that reads the dataset
    // back sees them consistent. Without rows both bof and eof are true, and a walk until eof ends
    // at once.
    m_state = State::Browse;
    m_bof = true;
    m_eof = isEmpty();
    m_current = isEmpty() ? -1 : 0;
    emit stateChanged();
    notifyChanged();
    if (!controlsDisabled())
        emit currentChanged(m_current);
}

// Drops the rows and any unposted edit without running hooks, but keeps the field definitions,
// labels and masks. A second call does nothing and sends no signal.
void DataSet::close()
{
    if (m_state == State::Inactive)
        return;
    m_state = State::Inactive;
    m_rows.clear();
    m_buffer.clear();
    m_modified = false;
    m_current = -1;
    m_eof = m_bof = true;
    emit stateChanged();
    notifyChanged();
}

int DataSet::fieldIndex(const QString& name) const
{
    return m_index.value(name.toUpper(), -1);
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const FieldDef& f : m_fields)
        names << f.name;
    return names;
}

void DataSet::setDisplayLabel(const QString& field, const QString& label)
{
    const int i = fieldIndex(field);
    if (i >= 0)
        m_fields[i].displayLabel = label;
}

void DataSet::setDisplayFormat(const QString& field, const QString& mask)
{
    const int i = fieldIndex(field);
    if (i >= 0)
        m_displayFormats.insert(i, mask);
}

// Builds a complete permutation of the columns. For fields A, B, C and the names "c", "X", "C" the
// result is 2, 0, 1: the unknown name and the repeat are skipped, the rest follow in field order.
void DataSet::setDisplayOrder(const QStringList& first)
{
    std::vector<bool> placed(m_fields.size(), false);
    std::vector<int> order;
    for (const QString& name : first) {
        const int i = fieldIndex(name);
        if (i >= 0 && !placed[static_cast<size_t>(i)]) {
            placed[static_cast<size_t>(i)] = true;
            order.push_back(i);
        }
    }
    for (int i = 0; i < fieldCount(); ++i)
        if (!placed[static_cast<size_t>(i)])
            order.push_back(i);
    m_displayOrder = std::move(order);
}

std::vector<int> DataSet::displayOrder() const
{
    // An order counts only when it covers every field; after setFields() has cleared it, field
    // order applies.
    if (m_displayOrder.size() == m_fields.size())
        return m_displayOrder;
    std::vector<int> order(m_fields.size());
    for (int i = 0; i < fieldCount(); ++i)
        order[static_cast<size_t>(i)] = i;
    return order;
}

Field DataSet::field(int column) const
{
    if (column < 0 || column >= fieldCount())
        throw DatabaseError(QStringLiteral("%1: Field index out of range").arg(objectName()));
    return Field(this, column);
}

Field DataSet::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return Field(this, i);
}

// Reads the stored row, never the edit buffer: for the row being edited it still gives the old
// value, where currentValue() gives the new one. Positions outside the table give an invalid
// variant.
QVariant DataSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= fieldCount())
        return QVariant();
    return m_rows.value(row, column);
}

std::vector<QVariant> DataSet::row(int r) const
{
    if (r < 0 || r >= rowCount())
        throw std::out_of_range("DataSet::row");
    return m_rows.row(r);
}

QVariant DataSet::currentValue(int column) const
{
    if ((m_state == State::Edit || m_state == State::Insert) && column >= 0 && column < static_cast<int>(m_buffer.size()))
        return m_buffer[column];
    return value(m_current, column);
}

// Callers set bof and eof beforehand, so slots of currentChanged can rely on them. The signal goes
// out even when the row number is unchanged.
void DataSet::setCurrent(int row)
{
    m_current = row;
    if (!controlsDisabled())
        emit currentChanged(row);
}

void DataSet::first()
{
    // If the before-post hook throws, the exception leaves here too, and position and flags stay
    // as they were. The other moves behave alike.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_bof = true;
    m_eof = isEmpty();
    setCurrent(isEmpty() ? -1 : 0);
}

void DataSet::last()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_eof = true;
    m_bof = isEmpty();
    setCurrent(isEmpty() ? -1 : rowCount() - 1);
}

void DataSet::next()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_bof = false;
    // Stepping past the end keeps the last row current and only sets eof, without a signal. With 3
    // rows, the call at row 2 finds 2 + 1 >= 3, so a loop until eof visits row 2 as well.
    if (m_current + 1 >= rowCount()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    setCurrent(m_current + 1);
}

void DataSet::prior()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_eof = false;
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    setCurrent(m_current - 1);
}

void DataSet::moveTo(int row)
{
    // Choosing the current row again must not post the edit in progress.
    if (row == m_current)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (row < 0 || row >= rowCount())
        return;
    m_bof = m_eof = false;
    setCurrent(row);
}

void DataSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    // There is no row to edit, so a new one is started and the state becomes Insert.
    if (m_current < 0) {
        append();
        return;
    }
    m_buffer = m_rows.row(m_current);
    // Guarantees one buffer cell per field, which setValue() relies on when it indexes the buffer.
    m_buffer.resize(m_fields.size());
    m_modified = false;
    m_state = State::Edit;
    emit stateChanged();
}

void DataSet::insert()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    const int at = m_current < 0 ? 0 : m_current;
    // An empty placeholder goes into the store at once, so rowCount() already includes the new
    // row; post() overwrites it and cancel() has to remove it. Inserting at row 2 moves the old
    // row 2 to 3.
    m_rows.insert(at, std::vector<QVariant>(m_fields.size()));
    m_buffer.assign(m_fields.size(), QVariant());
    m_modified = false;
    m_state = State::Insert;
    m_eof = m_bof = false;
    // Move first, then announce: a grid that repaints on the change must see
    // the new row as the current one, not the old row with empty values.
    m_current = at;
    notifyChanged();
    setCurrent(at);
    emit stateChanged();
}

void DataSet::append()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_state == State::Inactive)
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    m_rows.append(std::vector<QVariant>(m_fields.size()));
    m_buffer.assign(m_fields.size(), QVariant());
    m_modified = false;
    m_state = State::Insert;
    m_eof = m_bof = false;
    // Set before notifyChanged(), for the same reason as in insert().
    m_current = rowCount() - 1;
    notifyChanged();
    setCurrent(m_current);
    emit stateChanged();
}

void DataSet::setValue(int column, const QVariant& value)
{
    if (column < 0 || column >= fieldCount())
        throw DatabaseError(QStringLiteral("%1: Field index out of range").arg(objectName()));
    // Setting a value while browsing starts the edit by itself; on an empty dataset edit() appends
    // a row, and the value goes into that one.
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    m_buffer[column] = value;
    m_modified = true;
    if (!controlsDisabled())
        emit cellChanged(m_current, column);
}

void DataSet::setValue(const QString& name, const QVariant& value)
{
    setValue(fieldByName(name).index(), value);
}

void DataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // The hook runs while the buffer is still live, so it can read the new values through the
    // fields and change them with setValue().
    if (m_beforePost)
        m_beforePost(*this);  // may throw: the row stays in edit
    m_rows.replace(m_current, m_buffer);
    m_buffer.clear();
    m_modified = false;
    m_state = State::Browse;
    emit stateChanged();
    notifyChanged();
    // Runs last, with the row stored and the state back to Browse, so the hook may start another
    // edit.
    if (m_afterPost)
        m_afterPost(*this);
}

void DataSet::cancel()
{
    // Takes the placeholder row out again. After an append to 3 rows the current row is 3; removal
    // leaves 3 rows, so it steps back to 2. In the middle, the same index names the row that was
    // pushed down.
    if (m_state == State::Insert) {
        m_rows.remove(m_current);
        m_state = State::Browse;
        m_buffer.clear();
        m_modified = false;
        if (m_current >= rowCount())
            m_current = rowCount() - 1;
        emit stateChanged();
        notifyChanged();
        setCurrent(m_current);
        return;
    }
    // The store was never touched, so dropping the buffer restores the old values.
    if (m_state == State::Edit) {
        m_state = State::Browse;
        m_buffer.clear();
        m_modified = false;
        emit stateChanged();
        notifyChanged();
    }
}

void DataSet::deleteRow()
{
    // An unposted new row is merely cancelled, and the after-delete hook does not run.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0 || m_current >= rowCount())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    m_rows.remove(m_current);
    // The following row takes over the index; after deleting the last one the position steps back,
    // and reaches -1 when no row is left.
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
    m_eof = isEmpty();
    notifyChanged();
    setCurrent(m_current);
    // The hook sees the neighbouring row as current; the deleted values are gone by then.
    if (m_afterDelete)
        m_afterDelete(*this);
}

void DataSet::disableControls() { ++m_disabled; }

void DataSet::enableControls()
{
    // Calls nest, and only the outermost one sends the two catch-up signals, whether or not
    // anything changed. A surplus call is ignored, so the counter never drops below zero.
    // stateChanged is not held back meanwhile.
    if (m_disabled > 0 && --m_disabled == 0) {
        emit dataChanged();
        emit currentChanged(m_current);
    }
}

void DataSet::notifyChanged()
{
    if (!controlsDisabled())
        emit dataChanged();
}

} // namespace tdb

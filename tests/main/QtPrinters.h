/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they sit in the global
 * namespace with the Qt types.
 */
#pragma once
// Lets GoogleTest print Qt values readably in failure messages.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{";
    for (int i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << "}";
}
// The type name tells apart values with equal text, such as int 1 and string "1".
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ")";
}

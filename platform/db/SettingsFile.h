#pragma once
#include <QHash>
#include <QString>

class QFile;

namespace tdb {

// One section of the installation's settings file, read by rules stated in
// the README rather than QSettings' (which cuts an unquoted value at ';' and
// so a password such as ab;cd#ef):
// - `[name]` opens a section; a line starting with ';' or '#' is a comment;
// - `key=value`: the value runs to the end of the line, except that a ';' or
//   '#' after a space or tab starts a comment; surrounding blanks are dropped;
// - a value in double quotes is taken as written between them (`\"` and `\\`
//   stand for `"` and `\`), for a value with such a comment mark or with
//   leading or trailing blanks.
class SettingsFile {
public:
    // Reads `section` of the file at `path`; false with a message that names
    // the file and the line when the file cannot be read or breaks a rule,
    // or when it has no such section. Anything but a regular file (a FIFO,
    // a folder, a device) is refused without waiting on it.
    bool read(const QString& path, const QString& section, QString& error);

    bool contains(const QString& key) const { return m_values.contains(key); }
    QString value(const QString& key) const { return m_values.value(key); }

private:
    static bool openRegular(const QString& path, QFile& file, QString& error);
    bool readLine(const QString& line, QString& error);

    QString m_section;
    bool m_inSection = false;
    bool m_found = false;
    QHash<QString, QString> m_values;
};

} // namespace tdb

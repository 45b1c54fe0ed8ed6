#pragma once
#include <QString>

namespace tapp {

// A name that every common file system accepts as one file name, made from a
// title: path separators and ':' become '-', the other characters Windows or
// a FAT stick refuse (* ? " < > | and control characters) become '_', blanks
// and dots at the ends go, a device name (CON, NUL, COM1 ...) gets a '_' and
// the whole stays within 200 characters. An empty result becomes fallback.
QString validFileName(const QString& title, const QString& fallback = QStringLiteral("relatorio"));

} // namespace tapp

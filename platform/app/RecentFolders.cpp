#include "platform/app/RecentFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tapp {

namespace {

// A file of its own beside the user's other settings: the module's
// connection settings (talvo/rmreport.ini) are not for the dialogs to touch.
QSettings& settings()
{
    static QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("talvo"),
                           QStringLiteral("rmreport-dialogs"));
    return store;
}

QString key(const QString& kind) { return QStringLiteral("SaveFolders/") + kind.toLower(); }

} // namespace

QString RecentFolders::folder(const QString& kind)
{
    if (kind.isEmpty())
        return QString();
    const QString saved = settings().value(key(kind)).toString();
    return !saved.isEmpty() && QFileInfo(saved).isDir() ? saved : QString();
}

void RecentFolders::remember(const QString& file)
{
    const QFileInfo info(file);
    if (info.suffix().isEmpty())
        return;
    settings().setValue(key(info.suffix()), info.absolutePath());
    settings().sync();
}

} // namespace tapp

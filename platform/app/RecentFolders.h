#pragma once
#include <QString>

namespace tapp {

// The folder a save dialog last saved a kind of file in ("xlsx", "pdf"), kept
// in the user's own Qt settings (never in the plant database nor in the
// module's connection settings), so the next dialog for that kind opens there.
class RecentFolders {
public:
    // The last folder of the kind that still exists; empty when none.
    static QString folder(const QString& kind);
    // Remembers the folder of `file` for the kind of the file's suffix.
    static void remember(const QString& file);
};

} // namespace tapp

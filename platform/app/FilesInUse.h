#pragma once
#include "platform/app/PathWalk.h"

#include <QString>

namespace tapp {

// The files this process reads and must never write over: a plant's files
// and the journals SQLite keeps beside them (whether or not they exist yet),
// the settings file. Every output is checked against them when it is opened
// and again just before it replaces its target, each one walked anew then,
// so a file that a link or another spelling names, or one made meanwhile,
// is found too.
class FilesInUse {
public:
    // `role` names the file in a refusal ("the plant database").
    static void add(const QString& path, const QString& role);
    // A database file with its rollback journal, WAL and shared-memory files.
    static void addDatabase(const QString& path, const QString& role);

    // The refusal when `output` is one of them; empty otherwise.
    static QString refusal(const FileIdentity& output);

    // Notes which descriptors are open now, at the program's start: a later
    // /dev/fd/N names one of them or none (a descriptor opened later belongs
    // to a database or a socket, never to the user).
    static void noteDescriptorsAtStart();
    static bool openAtStart(int fd);
    // Whether a descriptor open at the start came from the program's parent.
    static bool inherited(int fd);
};

} // namespace tapp

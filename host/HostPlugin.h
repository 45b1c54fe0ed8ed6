#pragma once
#include <QString>

// The reporting module loaded the way the plant's application loads it: dlopen,
// the three exports by name, LibExit before dlclose.
class HostPlugin {
public:
    using ExFn = void (*)(void*, unsigned char);
    using DBSyncFn = void (*)(void*, void*, void*);
    using LibExitFn = void (*)();

    HostPlugin() = default;
    ~HostPlugin();
    HostPlugin(const HostPlugin&) = delete;
    HostPlugin& operator=(const HostPlugin&) = delete;

    // Loads the library; false with errorString() when it or an export is missing.
    bool load(const QString& path);
    bool loaded() const { return m_library != nullptr; }
    QString errorString() const { return m_error; }

    void dbSync(void* handle);
    void openReporting(bool modal);
    // LibExit then dlclose; safe to call twice.
    void unload();

    // $RMREPORT_PLUGIN, else the module beside the program, else the module
    // beside the platform library (the build folder, or the private library
    // folder of the installed packages).
    static QString defaultPath();

private:
    void* m_library = nullptr;
    ExFn m_ex = nullptr;
    DBSyncFn m_dbSync = nullptr;
    LibExitFn m_libExit = nullptr;
    bool m_exited = false;
    QString m_error;
};

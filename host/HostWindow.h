#pragma once
#include <QMainWindow>

class HostPlugin;
class HostDatabase;
class QComboBox;
class QLabel;

// The host program's main window: what the plant's application offers around
// the module (open the reporting window modal or modeless, pick the language).
class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    // `language` (1 to 3) is the one the host handed the module at start; the
    // language box shows it.
    HostWindow(HostPlugin& plugin, HostDatabase& database, const QString& describe, int language,
               QWidget* parent = nullptr);

private:
    void open(bool modal);
    void resync();

    HostPlugin& m_plugin;
    HostDatabase& m_database;
    QComboBox* m_language = nullptr;
    QLabel* m_status = nullptr;
};

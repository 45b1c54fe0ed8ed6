#pragma once
#include "BatchOptions.h"

// Refuses, before anything is written, an output that is a file the run
// reads (the plant's main file, a schema file, their journals, the settings
// file) or that two options name the same file. Files are compared as the
// system sees them (after links, by device and inode where they exist), so a
// link or another spelling of the path is no way around it.
bool ConferirSaidas(const BatchOptions& opcoes, QString& erro);

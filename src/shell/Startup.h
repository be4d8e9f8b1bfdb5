#pragma once
// Start-up, shut-down and the settings they keep.
#include <QString>

namespace qb {

// The splash window's load: the start of the program. Shows the main window placed from the store.
void StartProgram();

void LoadStartupSettings();
void SaveStartupSettings();
void SaveWorkDirSettings();
// Command 3010. Runs once, whatever route asked for it.
void ShutDown();
bool ShutDownRunning();

// Something that holds a file open for display (the file viewer) and must let go at shut-down and
// before command 2900 opens another file.
void SetViewerRelease(void (*release)());
// Releases the viewer's file; harmless when it shows none.
void ReleaseViewerFile();

} // namespace qb

#pragma once
// Loading the program's modules (the window, fetching a board, the history dialog) from where the program is installed
// or built.

#include <string>

#include "boards/fetch_board.h"

namespace tovalen::app {

/// Loads the module `file` from the program's library folder (TOVALEN_WINDOW_MODULE_DIR, relative to the
/// program's own folder) or, in a build folder, from beside the program; never from a folder that the
/// environment names. Returns the entry `entryName`, or null with `reason` set.
void* LoadModuleEntry(const char* file, const char* entryName, std::string& reason);

/// A module's entry, or null and why it is not there.
struct LoadedEntry {
    void* entry = nullptr;
    std::string reason;
};

/// LoadModuleEntry into a LoadedEntry that is never destroyed: keep it in a function's static reference, so
/// that threads still running as the program ends can read it. Thread-safe as any static initialisation.
const LoadedEntry& LoadModuleEntryOnce(const char* file, const char* entryName);

/// boards::FetchBoard through tovalen-fetch.so, loaded on the first call. When the module cannot be loaded
/// the outcome has no rows and its status line says why.
boards::BoardOutcome FetchBoardThroughModule(int boardId, const boards::FetchOptions& options);

} // namespace tovalen::app

#pragma once
// Fetching a board lives in a module of its own (tovalen-fetch.so), with libcurl and the scrapers, that the
// program loads only for a command that fetches: libcurl brings some thirty libraries of its own, and mapping
// them takes longer than the whole of `--history`. This is the module's one entry point.

#include "boards/fetch_board.h"

namespace tovalen::app {

/// The module's file name, found where the window module is.
inline constexpr const char* FetchModuleFile = "tovalen-fetch.so";
/// The name under which the module exports its entry.
inline constexpr const char* FetchEntryName = "TovalenFetchBoard";

/// Fetches `boardId` into `outcome`, as boards::FetchBoard does. Both objects belong to the caller; the
/// program and the module are built together, with the same compiler and the same shared C++ library.
using FetchEntry = void(int boardId, const boards::FetchOptions* options, boards::BoardOutcome* outcome);

} // namespace tovalen::app

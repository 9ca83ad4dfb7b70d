#pragma once
// The window lives in a module of its own (tovalen-window.so) that the program loads only when it opens
// the window, so the command line starts without loading Qt. This is the module's one entry point.

namespace tovalen::app {

/// The module's file name, found beside the program (a build folder) or in the program's library folder.
inline constexpr const char* WindowModuleFile = "tovalen-window.so";
/// The name under which the module exports its entry.
inline constexpr const char* WindowEntryName = "TovalenRunWindow";

/// Runs the window until it is closed and ends the process (RunProgram). `boardUrlPrefix` is where the
/// boards are fetched from; `apiUrlPrefix` today's board endpoint. Both are UTF-8 and never null.
using WindowEntry = void(char* programName, const char* boardUrlPrefix, const char* apiUrlPrefix);

} // namespace tovalen::app

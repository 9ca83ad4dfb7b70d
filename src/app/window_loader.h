#pragma once
// Opening the window from the program: loads tovalen-window.so and hands over to it.

#include "boards/fetch_board.h"

namespace tovalen::app {

/// Loads the window module and runs the window, which ends the process when it is closed. Returns (with
/// one line on standard error) only when the module cannot be loaded; the result is the exit status.
int RunWindow(char* programName, const boards::SiteAddresses& site);

} // namespace tovalen::app

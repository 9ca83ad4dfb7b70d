#pragma once
// Running the shipped command line as its tests do: without a display, and never against the real site.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/captured_run.h"
#include "support/ranking_site.h"

namespace tovalen::testsupport {

// A test program that calls these has XDG_DATA_HOME set to a temporary folder of its own before its tests run,
// and so has every program it starts: no run records into the user's history.

/// The environment changes that point the program at `site` (TOVALEN_BOARD_URL and TOVALEN_API_URL).
std::map<std::string, std::optional<std::string>> SiteEnvironment(const RankingSite& site);

/// Runs the shipped program with `arguments`, without a display: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM
/// are removed unless `options` sets them. Unless `options` names them, both site addresses point at a
/// closed loopback port, so no run can reach the internet.
CapturedRun RunTovalen(const std::vector<std::string>& arguments, CaptureOptions options = {});

} // namespace tovalen::testsupport

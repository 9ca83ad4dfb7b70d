#pragma once
// Test-only entry point: the same fetch, but every request trusts one extra certificate authority. Only test
// programs include this header; nothing a user or the environment can set reaches it.

#include <string>

#include "boards/fetch_board.h"

namespace tovalen::boards::testing {

/// FetchBoard whose requests verify servers against the PEM file `caFile` (a test CA on loopback) instead
/// of the system's store. Verification itself stays on.
BoardOutcome FetchBoardTrustingCa(const std::string& caFile, int boardId, const FetchOptions& options);

} // namespace tovalen::boards::testing

#pragma once

namespace tovalen::testsupport {

/// A port on 127.0.0.1 where nothing listens: bound to learn a free port, closed without listening.
/// 0 when no socket could be had.
int ClosedPort();

} // namespace tovalen::testsupport

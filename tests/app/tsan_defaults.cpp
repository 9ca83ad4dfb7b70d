// ThreadSanitizer settings for the Qt test programs and the window program they start, linked into them in
// thread-sanitizer builds only.
//
// Qt itself is not built with the sanitizer: its mutexes (futexes) and atomics are invisible to it, so memory
// that Qt hands from one thread to another looks raced. Seen without suppressions: tasks and image spans that
// Qt Gui's painting gives to Qt's thread pool (allocated on the UI thread, freed or copied on a pool thread),
// the pool's own queue, and the test library's watchdog at exit. Each of these reports has a pool or watchdog
// thread on one side whose only frame is inside Qt Core or Gui.
//
// So only the memory accesses of the interceptors (allocations, copies) that Qt Core, Gui and Test call are
// ignored; synchronisation is still seen, and nothing is suppressed for a whole library. Qt Widgets stays fully
// visible: a worker thread that inserts a row into the list, sets a cell or deletes an item while the UI
// thread works with the list is reported (checked with exactly that fault put into the refresh worker).
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Test.so.6\n"
           // The refresh worker's one hand-over: the queued call that it posts (allocated in this inline
           // template on the worker) reaches the UI thread through Qt's event queue, which synchronises with
           // futexes that the sanitizer cannot see. Only a race whose one side builds that call is dropped.
           "race:invokeMethod<tovalen::app::BoardRefresher::Start\n"
           // QtDBus runs the session bus connection on a thread of its own, over libdbus; neither is built with
           // the sanitizer, and libdbus's own locks are invisible to it.
           "called_from_lib:libQt6DBus.so.6\n"
           "called_from_lib:libdbus-1.so.3\n"
           // Qt's event dispatcher is GLib's main loop, woken through an eventfd from other threads.
           "called_from_lib:libglib-2.0.so.0\n"
           // Debian's cpp-httplib, which serves the test pages, is not built with the sanitizer either.
           "race:libcpp-httplib.so\n";
}

// QProcess forks from a process that already runs threads (the local test server); the child only
// executes the program under test.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}

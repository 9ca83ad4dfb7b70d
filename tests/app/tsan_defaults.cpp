// ThreadSanitizer settings for the Qt test programs, linked into them in thread-sanitizer builds only.
// Qt itself is not built with the sanitizer: its locks and atomics are invisible to it, so accesses that
// Qt orders among its own threads (the test watchdog, the thread pool, the event queue) look like races.
// Reports whose stacks pass through Qt are therefore suppressed. With only the reports whose top frame
// lies in Qt suppressed, every report left was between Qt's own pool threads and wait conditions; the
// program's hand-over from a refresh worker to the UI thread goes through a standard mutex, which the
// sanitizer sees.

extern "C" const char* __tsan_default_suppressions() {
    return "race:libQt6Core.so.6\n"
           "race:libQt6Gui.so.6\n"
           "race:libQt6Widgets.so.6\n"
           "race:libQt6Test.so.6\n"
           // The same holds for Debian's cpp-httplib, which serves the test pages.
           "race:libcpp-httplib.so\n";
}

// QProcess forks from a process that already runs threads (the local test server); the child only
// executes the program under test.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}

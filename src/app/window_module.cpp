// The entry of tovalen-window.so; the program reaches it through dlsym.

#include <string>
#include <type_traits>

#include "app/program.h"
#include "app/window_module.h"

extern "C" [[noreturn]] __attribute__((visibility("default"))) void
TovalenRunWindow(char* programName, const char* boardUrlPrefix, const char* apiUrlPrefix) {
    tovalen::app::RunProgram(programName, tovalen::boards::SiteAddresses{boardUrlPrefix, apiUrlPrefix});
}

// The loader calls the entry through this type; a change on one side alone must not compile.
static_assert(std::is_same_v<decltype(TovalenRunWindow), tovalen::app::WindowEntry>);

// The entry of tovalen-fetch.so; the program reaches it through dlsym.

#include <type_traits>

#include "app/fetch_module.h"

extern "C" __attribute__((visibility("default"))) void
TovalenFetchBoard(int boardId, const tovalen::boards::FetchOptions* options, tovalen::boards::BoardOutcome* outcome) {
    *outcome = tovalen::boards::FetchBoard(boardId, *options);
}

// The loader calls the entry through this type; a change on one side alone must not compile.
static_assert(std::is_same_v<decltype(TovalenFetchBoard), tovalen::app::FetchEntry>);

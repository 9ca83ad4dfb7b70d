# One INTERFACE target carries the language level, warnings and sanitizer flags of every target.
add_library(tovalen_flags INTERFACE)
target_compile_features(tovalen_flags INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(tovalen_flags INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${TOVALEN_WERROR}>:-Werror>)

set(TOVALEN_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, 'address;undefined' or 'thread'")
if(TOVALEN_SANITIZE)
    list(JOIN TOVALEN_SANITIZE "," _tovalen_san)
    target_compile_options(tovalen_flags INTERFACE -fsanitize=${_tovalen_san} -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=all)
    target_link_options(tovalen_flags INTERFACE -fsanitize=${_tovalen_san})
endif()

// libcurl, loaded when the first download needs it rather than when the program starts.
//
// libcurl brings two dozen libraries with it (OpenSSL, GnuTLS through LDAP, Kerberos, SSH, ...): loading and
// relocating them, and running their initialisers, would cost every start-up several milliseconds and
// megabytes before the window's first paint. So the program does not link libcurl: this file defines the
// libcurl functions that the program calls, and each one hands the call on to the real function, which
// the first call of any of them looks up after opening libcurl (once, thread-safely). libcurl then stays
// open for the rest of the process, as a linked library would: a name lookup that a request gave up on
// finishes on libcurl's own thread, in libcurl's code. When libcurl cannot be opened every function
// fails as libcurl does when it cannot start: no handle, CURLE_FAILED_INIT, and so on.

#define CURL_DISABLE_TYPECHECK // the functions are defined here, not called through the checking macros
#include <curl/curl.h>

#include <cstdarg>
#include <type_traits>

#include <dlfcn.h>

namespace {

// Every function, with its parameters, its arguments and what it returns without libcurl.
#define TOVALEN_CURL_FUNCTIONS(X)                                                                                      \
    X(CURLcode, curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)                                            \
    X(char*, curl_version, (void), (), nullptr)                                                                        \
    X(curl_version_info_data*, curl_version_info, (CURLversion age), (age), nullptr)                                   \
    X(CURL*, curl_easy_init, (void), (), nullptr)                                                                      \
    X(CURLcode, curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)                                           \
    X(CURL*, curl_easy_duphandle, (CURL * curl), (curl), nullptr)                                                      \
    X(const char*, curl_easy_strerror, (CURLcode code), (code), "libcurl is not available")                            \
    X(CURLcode, curl_easy_pause, (CURL * curl, int bitmask), (curl, bitmask), CURLE_FAILED_INIT)                       \
    X(char*, curl_easy_escape, (CURL * curl, const char* text, int length), (curl, text, length), nullptr)             \
    X(char*, curl_easy_unescape, (CURL * curl, const char* text, int length, int* outLength),                          \
      (curl, text, length, outLength), nullptr)                                                                        \
    X(curl_slist*, curl_slist_append, (curl_slist * list, const char* data), (list, data), nullptr)                    \
    X(CURLU*, curl_url, (void), (), nullptr)                                                                           \
    X(CURLU*, curl_url_dup, (CURLU * url), (url), nullptr)                                                             \
    X(CURLUcode, curl_url_get, (CURLU * url, CURLUPart what, char** part, unsigned int flags),                         \
      (url, what, part, flags), CURLUE_OUT_OF_MEMORY)                                                                  \
    X(CURLUcode, curl_url_set, (CURLU * url, CURLUPart what, const char* part, unsigned int flags),                    \
      (url, what, part, flags), CURLUE_OUT_OF_MEMORY)                                                                  \
    X(const char*, curl_url_strerror, (CURLUcode code), (code), "libcurl is not available")                            \
    X(CURLHcode, curl_easy_header,                                                                                     \
      (CURL * curl, const char* name, size_t index, unsigned int origin, int request, curl_header** header),           \
      (curl, name, index, origin, request, header), CURLHE_NOT_BUILT_IN)                                               \
    X(curl_header*, curl_easy_nextheader, (CURL * curl, unsigned int origin, int request, curl_header* previous),      \
      (curl, origin, request, previous), nullptr)                                                                      \
    X(CURLM*, curl_multi_init, (void), (), nullptr)                                                                    \
    X(CURLMcode, curl_multi_add_handle, (CURLM * multi, CURL * curl), (multi, curl), CURLM_INTERNAL_ERROR)             \
    X(CURLMcode, curl_multi_remove_handle, (CURLM * multi, CURL * curl), (multi, curl), CURLM_INTERNAL_ERROR)          \
    X(CURLMcode, curl_multi_perform, (CURLM * multi, int* running), (multi, running), CURLM_INTERNAL_ERROR)            \
    X(CURLMcode, curl_multi_poll, (CURLM * multi, curl_waitfd * fds, unsigned int count, int ms, int* numfds),         \
      (multi, fds, count, ms, numfds), CURLM_INTERNAL_ERROR)                                                           \
    X(CURLMcode, curl_multi_wait, (CURLM * multi, curl_waitfd * fds, unsigned int count, int ms, int* numfds),         \
      (multi, fds, count, ms, numfds), CURLM_INTERNAL_ERROR)                                                           \
    X(CURLMcode, curl_multi_wakeup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)                                    \
    X(CURLMcode, curl_multi_timeout, (CURLM * multi, long* ms), (multi, ms), CURLM_INTERNAL_ERROR)                     \
    X(CURLMsg*, curl_multi_info_read, (CURLM * multi, int* queued), (multi, queued), nullptr)                          \
    X(CURLMcode, curl_multi_cleanup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)                                   \
    X(const char*, curl_multi_strerror, (CURLMcode code), (code), "libcurl is not available")

// The same for the functions that return nothing.
#define TOVALEN_CURL_VOID_FUNCTIONS(X)                                                                                 \
    X(curl_global_cleanup, (void), ())                                                                                 \
    X(curl_easy_cleanup, (CURL * curl), (curl))                                                                        \
    X(curl_easy_reset, (CURL * curl), (curl))                                                                          \
    X(curl_free, (void* p), (p))                                                                                       \
    X(curl_slist_free_all, (curl_slist * list), (list))                                                                \
    X(curl_url_cleanup, (CURLU * url), (url))

// The functions of the opened libcurl; null when it could not be opened.
struct Libcurl {
#define TOVALEN_POINTER(type, name, parameters, arguments, ...) type(*name) parameters = nullptr;
#define TOVALEN_VOID_POINTER(name, parameters, arguments) void(*name) parameters = nullptr;
    TOVALEN_CURL_FUNCTIONS(TOVALEN_POINTER)
    TOVALEN_CURL_VOID_FUNCTIONS(TOVALEN_VOID_POINTER)
    CURLcode (*curl_easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*curl_easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLMcode (*curl_multi_setopt)(CURLM*, CURLMoption, ...) = nullptr;
#undef TOVALEN_POINTER
#undef TOVALEN_VOID_POINTER

    Libcurl() {
        // Bound as a library linked in the usual way would be: lazily where it allows, its symbols its own.
        void* library = dlopen(TOVALEN_LIBCURL_SONAME, RTLD_LAZY | RTLD_LOCAL);
        if (!library)
            return;
        // A function that an older libcurl lacks fails as it would without libcurl; the others work.
        auto find = [library](auto& pointer, const char* name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
        };
#define TOVALEN_FIND(type, name, ...) find(name, #name);
#define TOVALEN_VOID_FIND(name, ...) find(name, #name);
        TOVALEN_CURL_FUNCTIONS(TOVALEN_FIND)
        TOVALEN_CURL_VOID_FUNCTIONS(TOVALEN_VOID_FIND)
        find(curl_easy_setopt, "curl_easy_setopt");
        find(curl_easy_getinfo, "curl_easy_getinfo");
        find(curl_multi_setopt, "curl_multi_setopt");
#undef TOVALEN_FIND
#undef TOVALEN_VOID_FIND
    }
};

const Libcurl& Curl() {
    static const Libcurl curl;
    return curl;
}

// An option's argument is a long, an object pointer, a function pointer or a curl_off_t, told by the range
// its number lies in; libcurl reads it the same way.
template <typename Result, typename Handle, typename Option>
Result SetOption(Result (*set)(Handle*, Option, ...), Handle* handle, Option option, va_list arguments,
                 Result failure) {
    if (!set)
        return failure;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        return set(handle, option, va_arg(arguments, long));
    if (option < CURLOPTTYPE_FUNCTIONPOINT)
        return set(handle, option, va_arg(arguments, void*));
    if (option < CURLOPTTYPE_OFF_T)
        return set(handle, option, va_arg(arguments, void (*)()));
    if (option < CURLOPTTYPE_BLOB)
        return set(handle, option, va_arg(arguments, curl_off_t));
    return set(handle, option, va_arg(arguments, void*));
}

} // namespace

extern "C" {

#define TOVALEN_FORWARD(type, name, parameters, arguments, failure)                                                    \
    type name parameters {                                                                                             \
        const auto real = Curl().name;                                                                                 \
        return real ? real arguments : failure;                                                                        \
    }
#define TOVALEN_VOID_FORWARD(name, parameters, arguments)                                                              \
    void name parameters {                                                                                             \
        if (const auto real = Curl().name)                                                                             \
            real arguments;                                                                                            \
    }
TOVALEN_CURL_FUNCTIONS(TOVALEN_FORWARD)
TOVALEN_CURL_VOID_FUNCTIONS(TOVALEN_VOID_FORWARD)
#undef TOVALEN_FORWARD
#undef TOVALEN_VOID_FORWARD

// The last named parameter is libcurl's own enum, as its header declares it; an enum with an int
// underlying type is passed unchanged, so clang's promotion warning does not apply.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    const CURLcode result = SetOption(Curl().curl_easy_setopt, curl, option, arguments, CURLE_FAILED_INIT);
    va_end(arguments);
    return result;
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    const CURLMcode result = SetOption(Curl().curl_multi_setopt, multi, option, arguments, CURLM_INTERNAL_ERROR);
    va_end(arguments);
    return result;
}

// Every piece of information is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    const auto real = Curl().curl_easy_getinfo;
    if (!real)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* const target = va_arg(arguments, void*);
    va_end(arguments);
    return real(curl, info, target);
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

} // extern "C"

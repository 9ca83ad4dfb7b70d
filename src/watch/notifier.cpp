#include "watch/notifier.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace tovalen::watch {

namespace {

// libsystemd, loaded by the first Notifier rather than linked: linked, it and the five compression and crypto
// libraries it needs would be loaded by every start of the command line, though only --notify uses them.
#define TOVALEN_SD_BUS_FUNCTIONS(X)                                                                                    \
    X(sd_bus_new)                                                                                                      \
    X(sd_bus_set_address)                                                                                              \
    X(sd_bus_set_bus_client)                                                                                           \
    X(sd_bus_start)                                                                                                    \
    X(sd_bus_flush_close_unref)                                                                                        \
    X(sd_bus_call)                                                                                                     \
    X(sd_bus_error_free)                                                                                               \
    X(sd_bus_message_new_method_call)                                                                                  \
    X(sd_bus_message_append)                                                                                           \
    X(sd_bus_message_append_strv)                                                                                      \
    X(sd_bus_message_open_container)                                                                                   \
    X(sd_bus_message_close_container)                                                                                  \
    X(sd_bus_message_read)                                                                                             \
    X(sd_bus_message_read_strv)                                                                                        \
    X(sd_bus_message_unref)

/// The functions of the opened libsystemd; `problem` says why they are missing.
struct SdBus {
#define TOVALEN_POINTER(name) decltype(&::name) name = nullptr;
    TOVALEN_SD_BUS_FUNCTIONS(TOVALEN_POINTER)
#undef TOVALEN_POINTER
    std::string problem;

    SdBus() {
        void* library = dlopen(TOVALEN_LIBSYSTEMD_SONAME, RTLD_LAZY | RTLD_LOCAL);
        if (!library) {
            problem = std::string(TOVALEN_LIBSYSTEMD_SONAME) + " cannot be opened";
            return;
        }
        bool complete = true;
        const auto find = [library, &complete](auto& pointer, const char* name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
            complete = complete && pointer != nullptr;
        };
#define TOVALEN_FIND(name) find(name, #name);
        TOVALEN_SD_BUS_FUNCTIONS(TOVALEN_FIND)
#undef TOVALEN_FIND
        if (!complete)
            problem = std::string(TOVALEN_LIBSYSTEMD_SONAME) + " is too old (systemd 222 or later is needed)";
    }
};

const SdBus& Library() {
    static const SdBus library;
    return library;
}

/// Bus calls give up after this long: a notification service that hangs must not hold up a collector.
constexpr std::uint64_t CallTimeoutMicroseconds = 10'000'000;

/// `value` as a D-Bus address value: bytes other than letters, digits and -_/.\* written as %XX.
std::string AddressEscaped(std::string_view value) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            std::strchr("-_/.\\*", c) != nullptr) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 15];
        }
    }
    return escaped;
}

std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0')
        return address;
    // Where a login session's bus listens; cron and other programs started outside the session lack the
    // variable, but the user's bus is still there while the user is logged in.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        runtime != nullptr && runtime[0] == '/' ? std::string(runtime) : "/run/user/" + std::to_string(getuid());
    return "unix:path=" + AddressEscaped(folder + "/bus");
}

/// One line for a failed call: the service's own error where it sent one, else the system's.
std::string CallProblem(const sd_bus_error& error, int result) {
    if (error.name != nullptr) {
        const std::string_view name = error.name;
        if (name == SD_BUS_ERROR_SERVICE_UNKNOWN || name == SD_BUS_ERROR_NAME_HAS_NO_OWNER)
            return "no notification service on the session bus";
        std::string line = "the notification service failed: ";
        line += error.message != nullptr ? error.message : error.name;
        return line;
    }
    if (result == -ETIMEDOUT)
        return "the notification service did not answer";
    return std::string("the session bus failed: ") + std::strerror(-result);
}

} // namespace

Notifier::Notifier() {
    const SdBus& bus = Library();
    if (!bus.problem.empty()) {
        m_problem = bus.problem;
        return;
    }
    const std::string address = SessionBusAddress();
    int result = bus.sd_bus_new(&m_bus);
    if (result >= 0)
        result = bus.sd_bus_set_address(m_bus, address.c_str());
    if (result >= 0)
        result = bus.sd_bus_set_bus_client(m_bus, 1);
    if (result >= 0)
        result = bus.sd_bus_start(m_bus);
    if (result < 0) {
        m_problem = "no session bus at " + address + " (" + std::strerror(-result) + ")";
        if (m_bus != nullptr)
            m_bus = bus.sd_bus_flush_close_unref(m_bus);
    }
}

Notifier::~Notifier() {
    if (m_bus != nullptr)
        Library().sd_bus_flush_close_unref(m_bus);
}

Notifier::Sent Notifier::Send(const Notification& notification) {
    Sent sent;
    if (m_bus == nullptr) {
        sent.problem = m_problem;
        return sent;
    }
    const SdBus& bus = Library();
    const std::string service(NotificationService);
    const std::string path(NotificationPath);

    // Whether the service reads the body as markup. A service that is missing, or a bus that fails, ends the
    // attempt here; a service that cannot answer this (it is optional in older services) gets plain text.
    bool markup = false;
    {
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        sd_bus_error error{}; // SD_BUS_ERROR_NULL, without its C compound literal
        char** capabilities = nullptr;
        int result = bus.sd_bus_message_new_method_call(m_bus, &call, service.c_str(), path.c_str(), service.c_str(),
                                                        "GetCapabilities");
        if (result >= 0)
            result = bus.sd_bus_call(m_bus, call, CallTimeoutMicroseconds, &error, &reply);
        if (result >= 0 && bus.sd_bus_message_read_strv(reply, &capabilities) >= 0 && capabilities != nullptr) {
            for (char** capability = capabilities; *capability != nullptr; ++capability) {
                markup = markup || std::strcmp(*capability, "body-markup") == 0;
                std::free(*capability);
            }
            std::free(static_cast<void*>(capabilities));
        }
        const bool serviceMissing =
            error.name != nullptr && (std::strcmp(error.name, SD_BUS_ERROR_SERVICE_UNKNOWN) == 0 ||
                                      std::strcmp(error.name, SD_BUS_ERROR_NAME_HAS_NO_OWNER) == 0);
        if (result < 0 && (error.name == nullptr || serviceMissing))
            sent.problem = CallProblem(error, result);
        bus.sd_bus_message_unref(reply);
        bus.sd_bus_message_unref(call);
        bus.sd_bus_error_free(&error);
        if (!sent.problem.empty())
            return sent;
    }

    const std::string body = markup ? MarkupEscaped(notification.body) : notification.body;
    std::vector<char*> actions;
    for (const std::string& action : notification.actions)
        actions.push_back(const_cast<char*>(action.c_str()));
    actions.push_back(nullptr);

    sd_bus_message* call = nullptr;
    int result =
        bus.sd_bus_message_new_method_call(m_bus, &call, service.c_str(), path.c_str(), service.c_str(), "Notify");
    if (result >= 0)
        result = bus.sd_bus_message_append(call, "susss", notification.appName.c_str(), std::uint32_t{0},
                                           notification.appIcon.c_str(), notification.summary.c_str(), body.c_str());
    if (result >= 0)
        result = bus.sd_bus_message_append_strv(call, actions.data());
    if (result >= 0)
        result = bus.sd_bus_message_open_container(call, 'a', "{sv}");
    for (const auto& [key, value] : notification.hints)
        if (result >= 0)
            result = bus.sd_bus_message_append(call, "{sv}", key.c_str(), "s", value.c_str());
    if (result >= 0)
        result = bus.sd_bus_message_close_container(call);
    if (result >= 0)
        result = bus.sd_bus_message_append(call, "i", notification.expireTimeout);
    if (result < 0) {
        // Only text that is not UTF-8 makes a message that sd-bus refuses to build.
        sent.problem = std::string("the notification could not be made: ") + std::strerror(-result);
        bus.sd_bus_message_unref(call);
        return sent;
    }

    sd_bus_error error{}; // SD_BUS_ERROR_NULL, without its C compound literal
    sd_bus_message* reply = nullptr;
    result = bus.sd_bus_call(m_bus, call, CallTimeoutMicroseconds, &error, &reply);
    if (result < 0)
        sent.problem = CallProblem(error, result);
    else if (bus.sd_bus_message_read(reply, "u", &sent.id) < 0)
        sent.problem = "the notification service answered in a form it should not";
    bus.sd_bus_message_unref(reply);
    bus.sd_bus_message_unref(call);
    bus.sd_bus_error_free(&error);
    return sent;
}

} // namespace tovalen::watch

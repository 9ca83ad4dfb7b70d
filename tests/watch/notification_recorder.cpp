// A desktop notification service for tests: owns org.freedesktop.Notifications on the session bus and writes
// each Notify call it gets as one JSON line to LOG.
//
//     tovalen_notification_recorder LOG [--markup] [--click-on-usr1] [-- COMMAND...]
//
// LOG is created (empty) once the name is owned. With a COMMAND, the recorder runs it, serves the bus until it
// ends and exits with its status, so that `dbus-run-session -- tovalen_notification_recorder LOG -- tovalen ...`
// runs a program against a private bus with a service on it. Without one, it serves until SIGTERM or until the
// bus goes away. --markup lists "body-markup" among the capabilities. --click-on-usr1 makes SIGUSR1 a click on
// the first notification shown: the signal ActionInvoked with its id and the action "default".

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t clickRequested = 0;

struct Recorder {
    std::string log;
    bool markup = false;
    std::uint32_t lastId = 0;
    bool clickOnUsr1 = false;
};

int Fail(const char* what, int result) {
    std::fprintf(stderr, "notification recorder: %s: %s\n", what, std::strerror(-result));
    return 70;
}

int OnNotify(sd_bus_message* message, void* userData, sd_bus_error*) {
    auto& recorder = *static_cast<Recorder*>(userData);
    const char* appName = nullptr;
    std::uint32_t replacesId = 0;
    const char* appIcon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    int result = sd_bus_message_read(message, "susss", &appName, &replacesId, &appIcon, &summary, &body);
    if (result < 0)
        return result;
    char** actions = nullptr;
    if ((result = sd_bus_message_read_strv(message, &actions)) < 0)
        return result;
    nlohmann::json call = {{"app_name", appName},
                           {"replaces_id", replacesId},
                           {"app_icon", appIcon},
                           {"summary", summary},
                           {"body", body},
                           {"actions", nlohmann::json::array()},
                           {"hints", nlohmann::json::object()}};
    for (char** action = actions; action != nullptr && *action != nullptr; ++action) {
        call["actions"].push_back(*action);
        std::free(*action);
    }
    std::free(static_cast<void*>(actions));

    if ((result = sd_bus_message_enter_container(message, 'a', "{sv}")) < 0)
        return result;
    while ((result = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if ((result = sd_bus_message_read(message, "s", &key)) < 0)
            return result;
        const char* contents = nullptr;
        if ((result = sd_bus_message_peek_type(message, nullptr, &contents)) < 0)
            return result;
        const char* value = nullptr;
        // Hints of other types are noted by their signature.
        if (contents != nullptr && std::strcmp(contents, "s") == 0)
            result = sd_bus_message_read(message, "v", "s", &value);
        else
            result = sd_bus_message_skip(message, "v");
        if (result < 0)
            return result;
        call["hints"][key] = value != nullptr ? std::string(value) : "<" + std::string(contents ? contents : "") + ">";
        if ((result = sd_bus_message_exit_container(message)) < 0)
            return result;
    }
    if (result < 0 || (result = sd_bus_message_exit_container(message)) < 0)
        return result;
    std::int32_t expireTimeout = 0;
    if ((result = sd_bus_message_read(message, "i", &expireTimeout)) < 0)
        return result;
    call["expire_timeout"] = expireTimeout;

    std::ofstream(recorder.log, std::ios::app) << call.dump() << '\n';
    return sd_bus_reply_method_return(message, "u", ++recorder.lastId);
}

int OnGetCapabilities(sd_bus_message* message, void* userData, sd_bus_error*) {
    const auto& recorder = *static_cast<Recorder*>(userData);
    return recorder.markup ? sd_bus_reply_method_return(message, "as", 3, "body", "actions", "body-markup")
                           : sd_bus_reply_method_return(message, "as", 2, "body", "actions");
}

int OnGetServerInformation(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "ssss", "notification recorder", "tovalen tests", "1", "1.2");
}

int OnCloseNotification(sd_bus_message* message, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(message, "");
}

const sd_bus_vtable NotificationsVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCapabilities", "", "as", OnGetCapabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetServerInformation", "", "ssss", OnGetServerInformation, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CloseNotification", "u", "", OnCloseNotification, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LOG [--markup] [-- COMMAND...]\n", argv[0]);
        return 64;
    }
    Recorder recorder;
    recorder.log = argv[1];
    std::vector<char*> command;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--markup") == 0) {
            recorder.markup = true;
        } else if (std::strcmp(argv[i], "--click-on-usr1") == 0) {
            recorder.clickOnUsr1 = true;
        } else if (std::strcmp(argv[i], "--") == 0) {
            command.assign(argv + i + 1, argv + argc);
            break;
        }
    }
    command.push_back(nullptr);

    struct sigaction action {};
    action.sa_handler = [](int) { stopRequested = 1; };
    sigaction(SIGTERM, &action, nullptr);
    if (recorder.clickOnUsr1) {
        struct sigaction click {};
        click.sa_handler = [](int) { clickRequested = 1; };
        sigaction(SIGUSR1, &click, nullptr);
    }

    sd_bus* bus = nullptr;
    int result = sd_bus_open_user(&bus);
    if (result < 0)
        return Fail("cannot connect to the session bus", result);
    sd_bus_slot* slot = nullptr;
    result = sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      NotificationsVtable, &recorder);
    if (result < 0)
        return Fail("cannot add the object", result);
    if ((result = sd_bus_request_name(bus, "org.freedesktop.Notifications", 0)) < 0)
        return Fail("cannot own org.freedesktop.Notifications", result);
    std::ofstream(recorder.log, std::ios::app).flush();

    pid_t child = -1;
    if (command.front() != nullptr) {
        child = fork();
        if (child == 0) {
            execvp(command.front(), command.data());
            _exit(127);
        }
    }
    int status = 0;
    while (stopRequested == 0) {
        if (clickRequested != 0 && recorder.lastId > 0) {
            clickRequested = 0;
            // The first notification's id: the service numbers them from 1.
            if ((result = sd_bus_emit_signal(bus, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                             "ActionInvoked", "us", std::uint32_t{1}, "default")) < 0)
                return Fail("cannot emit ActionInvoked", result);
            sd_bus_flush(bus);
        }
        result = sd_bus_process(bus, nullptr);
        if (result < 0)
            break;
        if (result > 0)
            continue;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            break;
        }
        // Short waits, so that the end of the command is noticed soon after it comes.
        if ((result = sd_bus_wait(bus, 50'000)) < 0 && result != -EINTR)
            break;
    }
    if (child > 0)
        waitpid(child, &status, 0);
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
    if (command.front() == nullptr)
        return 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 70;
}

// The tests' ranking site as a program of its own, for the benchmarks that time whole runs of `tovalen`:
//
//     ranking_site_server PAGE JSON
//
// serves PAGE at every /buzz?b=... and JSON as today's real-time list; either answers 404 when its file is "-".
// Prints the port it listens on, then serves until a signal ends it.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <unistd.h>

#include "support/ranking_site.h"

namespace {

std::optional<std::string> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ranking_site_server PAGE|- JSON|-\n");
        return 2;
    }
    tovalen::testsupport::RankingSite site;
    if (!site.Running()) {
        std::fprintf(stderr, "ranking_site_server: cannot listen on 127.0.0.1\n");
        return 1;
    }
    for (int i = 1; i <= 2; ++i) {
        if (std::string(argv[i]) == "-")
            continue;
        std::optional<std::string> content = ReadFile(argv[i]);
        if (!content) {
            std::fprintf(stderr, "ranking_site_server: cannot read %s\n", argv[i]);
            return 1;
        }
        if (i == 1)
            site.SetAnyPage(std::move(*content));
        else
            site.SetEndpoint("realtime", std::move(*content));
    }
    std::printf("%d\n", site.Port());
    std::fflush(stdout);
    // The site serves on threads of its own; this one waits for the signal that ends the process.
    for (;;)
        pause();
}

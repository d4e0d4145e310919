// What the package listing costs a start of the program: three slow packages (300,000 "text"
// commands each in their "default.txt") and two failing ones whose folder names hold a TAB and
// an LF, in the user resources folder. Each start is a child process of its own (the names the
// listing reads are kept for the life of a process), sharing the user's folders, so the second
// start sees what the first remembered. Counters: the seconds of the listing at the first,
// the second, the third and the fourth start.
//
//   build/ci/bench/package_listing_bench --benchmark_filter=listing
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text.hpp"
#include "customisation/package_lists.hpp"
#include "gui/headless_factory.hpp"
#include "panels/resource_packages.hpp"
#include "shell/folders.hpp"

namespace {

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One start of the program: a child process that lists the text packages; its seconds.
double one_start()
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        gui::headless::environment_t env;
        resources::install_package_lists();
        gui::resource_package_list_t list;
        gui::scan_resource_packages(list, resources::default_text_path, true);
        for (const auto& message : env.messages())
            std::fprintf(stderr, "box: %s\n", to_utf8(message.text).c_str());
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void listing_at_start(benchmark::State& state)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lz-listing-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path root(pattern);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    resources::set_skin_folder(from_utf8((root / "skins").string()));
    const std::filesystem::path user(to_utf8(resources::user_resources_folder()));

    const std::string slow = "(let loop ((i 0)) (if (< i 300000) (begin (text 0 \"x\") (loop (+ i 1)))))";
    for (const char* folder : {"SlowA", "SlowB", "SlowC"})
        write_file(user / folder / "default.txt", slow);
    for (const char* folder : {"Odd\tname", "Odd\nname"})
        write_file(user / folder / "default.txt", "(text 0 \"Half\")(no-such-command)");

    for (auto _ : state) {
        std::filesystem::remove(to_utf8(vfs::get_common_config_folder()) + "/skipped_packages.txt");
        const double first = one_start();
        const double second = one_start();
        const double third = one_start();
        const double fourth = one_start();
        state.counters["first_start_s"] = first;
        state.counters["second_start_s"] = second;
        state.counters["third_start_s"] = third;
        state.counters["fourth_start_s"] = fourth;
    }
    std::filesystem::remove_all(root);
}

BENCHMARK(listing_at_start)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

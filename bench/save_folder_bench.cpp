// What package scripts leave in the save folder: a script saving a flood of names, and one
// saving large read-backs under new names, each into a fresh state folder. The counters give
// the files and bytes left on disk and the saves refused; the time is that of the saves.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "base/text.hpp"
#include "common/customisation/customisation_support.hpp"
#include "customisation/senders.hpp"
#include "firmware/scheme_machine.hpp"
#include "shell/folders.hpp"

namespace {

namespace fs = std::filesystem;

// A state folder of its own for one benchmark run, removed afterwards.
class state_folder_t {
public:
    state_folder_t()
    {
        char pattern[] = "/tmp/lz-save-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("XDG_STATE_HOME", root_.c_str(), 1);
    }
    ~state_folder_t() { fs::remove_all(root_); }
    state_folder_t(const state_folder_t&) = delete;
    state_folder_t& operator=(const state_folder_t&) = delete;

    // The files and bytes below the save folder.
    void count(std::uint64_t& files, std::uint64_t& bytes) const
    {
        files = 0;
        bytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(to_utf8(vfs::get_script_save_folder())))
            if (entry.is_regular_file()) {
                ++files;
                bytes += entry.file_size();
            }
    }

private:
    std::string root_;
};

// `saves` saves of `bytes` bytes read back, each under a new name.
void save_new_names(benchmark::State& state, std::size_t saves, std::size_t bytes)
{
    std::uint64_t files = 0;
    std::uint64_t left = 0;
    std::uint64_t refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        state_folder_t folder;
        customisation_test::document_t document;
        net::packet_t data;
        data.append_bytes(std::string(bytes, '\x5A'));
        document.store_cache_data(resources::flash_data_name, data, true);
        gui::parser_prog_pool_t sender(&document, 0, customisation_test::package({}));
        sender.set_save_package(L"/downloads/flood.zip");
        refused = 0;
        state.ResumeTiming();
        for (std::size_t i = 0; i < saves; ++i) {
            try {
                sender.cmd_save(L"read-" + std::to_wstring(i) + L".bin");
            } catch (const std::exception&) {
                ++refused;
            }
        }
        state.PauseTiming();
        folder.count(files, left);
        state.ResumeTiming();
    }
    state.counters["files_left"] = double(files);
    state.counters["bytes_left"] = double(left);
    state.counters["refused"] = double(refused);
}

void BM_save_flood_of_names(benchmark::State& state)
{
    save_new_names(state, std::size_t(state.range(0)), 4);
}
BENCHMARK(BM_save_flood_of_names)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_save_large_read_backs(benchmark::State& state)
{
    save_new_names(state, std::size_t(state.range(0)), std::size_t(32) << 20);
}
BENCHMARK(BM_save_large_read_backs)->Arg(80)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

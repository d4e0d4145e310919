// The cost of one look-up of a device type by its key in the program's full registry (every
// family installed by program::install_program()): doc::find_device_type, which stops at the
// first entry with the key, and doc::type_has, which reads every entry with the key (a stand-in
// in front of a type keeps its family's capabilities). Each runs with the key registered first,
// the key registered last and a key no type has. Counters: the registry's entries (`entries`) and
// the position of the first entry with the key (`position`, 0 for none).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/device_type.hpp"
#include "program/program_install.hpp"

namespace {

namespace fs = std::filesystem;

// The program's parts installed once, with the configuration and state of this run in a
// folder of its own (removed at the end) rather than the user's.
const std::vector<doc::device_type_entry_t>& full_registry()
{
    static const struct installed_t {
        fs::path home = fs::temp_directory_path() / ("type_lookup_bench_" + std::to_string(::getpid()));
        installed_t()
        {
            fs::create_directories(home / "config");
            fs::create_directories(home / "state");
            ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
            program::install_program();
        }
        ~installed_t()
        {
            std::error_code ec;
            fs::remove_all(home, ec);
        }
    } installed;
    return doc::device_type_registry();
}

enum class where_e {
    first,
    last,
    none
};

std::wstring key_at(where_e where)
{
    const auto& registry = full_registry();
    switch (where) {
    case where_e::first:
        return registry.front().key_;
    case where_e::last:
        return registry.back().key_;
    case where_e::none:
        break;
    }
    return L"no-such-type";
}

void set_counters(benchmark::State& state, const std::wstring& key)
{
    const auto& registry = full_registry();
    double position = 0;
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (registry[i].key_ == key) {
            position = static_cast<double>(i + 1);
            break;
        }
    state.counters["entries"] = static_cast<double>(registry.size());
    state.counters["position"] = position;
    state.SetLabel(std::string(key.begin(), key.end()));
}

void BM_find_device_type(benchmark::State& state)
{
    const std::wstring key = key_at(static_cast<where_e>(state.range(0)));
    for (auto _ : state) {
        doc::device_type_factory_t factory = nullptr;
        benchmark::DoNotOptimize(doc::find_device_type(key, factory));
        benchmark::DoNotOptimize(factory);
    }
    set_counters(state, key);
}

void BM_type_has(benchmark::State& state)
{
    const std::wstring key = key_at(static_cast<where_e>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc::type_has(key, doc::capability_e::latch_panel));
    set_counters(state, key);
}

// 0: the key registered first, 1: the key registered last, 2: a key no type has.
BENCHMARK(BM_find_device_type)->DenseRange(0, 2);
BENCHMARK(BM_type_has)->DenseRange(0, 2);

} // namespace

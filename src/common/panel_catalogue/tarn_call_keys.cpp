#include "panel_catalogue/tarn_call_keys.hpp"

#include "core/device_type.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"

#include <algorithm>
#include <cassert>

namespace plant {

std::uint32_t scan_key_run(std::uint32_t group, std::span<const std::uint32_t> entries)
{
    const std::size_t count = entries.size();
    if (count == 0)
        return 0;
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint32_t k = static_cast<std::uint32_t>(n / group);
        if (entries[n] == entries[0] + k && k < max_key_run)
            continue;
        std::uint32_t length = k;
        // The last group of the run and the entries after it would make one group of twice
        // the size: leave that group to the next run.
        if (group < 4 && n >= group && count - n >= group) {
            const auto from = entries.begin() + static_cast<std::ptrdiff_t>(n - group);
            const auto to = from + static_cast<std::ptrdiff_t>(2 * group);
            if (std::all_of(from, to, [&](std::uint32_t e) { return e == *from; }) && length > 0)
                --length;
        }
        return length;
    }
    return static_cast<std::uint32_t>(count / group);
}

key_run_t find_key_run(std::span<const std::uint32_t> entries)
{
    assert(!entries.empty());
    if (entries[0] == 0) {
        std::uint32_t zeros = 0;
        while (zeros < entries.size() && zeros < max_key_run && entries[zeros] == 0)
            ++zeros;
        return {0, 1, zeros};
    }
    key_run_t best{entries[0], 1, 1};
    for (const std::uint32_t group : {1u, 2u, 4u}) {
        const std::uint32_t length = scan_key_run(group, entries);
        if (group * length > best.group * best.length)
            best = {entries[0], group, length};
    }
    return best;
}

std::vector<key_run_t> split_key_runs(std::span<const std::uint32_t> entries)
{
    std::vector<key_run_t> runs;
    while (!entries.empty()) {
        const key_run_t run = find_key_run(entries);
        runs.push_back(run);
        entries = entries.subspan(std::min<std::size_t>(entries.size(), std::size_t(run.group) * run.length));
    }
    return runs;
}

std::vector<std::uint32_t> pad_call_key_table(const std::wstring& type_key, std::vector<std::uint32_t> entries)
{
    if (doc::type_has(type_key, doc::capability_e::pavro_panel))
        return entries;
    if (entries.size() < call_key_table_size) {
        const std::size_t missing = call_key_table_size - entries.size();
        entries.resize(entries.size() + (missing + 3) / 4 * 4, 0);
    }
    return entries;
}

void program_tarn_call_keys(net::programming_helper_t& helper, const std::wstring& type_key,
                            std::vector<std::uint32_t> entries)
{
    const std::vector<std::uint32_t> table = pad_call_key_table(type_key, std::move(entries));
    for (const key_run_t& run : split_key_runs(table)) {
        const std::uint8_t group_code = run.group == 1 ? 1 : run.group == 2 ? 2 : 3;
        auto out = helper.make_packet_out(net::tarn_programming_data_t::command_pause_ms);
        const std::uint8_t command[] = {net::tarn::broadcast, static_cast<std::uint8_t>(run.first >> 8),
                                        static_cast<std::uint8_t>(run.first), call_key_subaddr,
                                        static_cast<std::uint8_t>((group_code << 6) | run.length)};
        out.append_bytes(command, sizeof command);
        out.flush();
    }
}

} // namespace plant

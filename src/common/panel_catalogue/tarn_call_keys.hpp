#pragma once
// The call-key table of a Tarn panel: the call address of every button cell, sent in runs.
// A run is one command FF, first address (16 bits, high byte first), 7E, (group code << 6)
// | length: `length` groups of `group` equal entries each, the address rising by one from
// group to group (group code 1, 2 and 3 for groups of 1, 2 and 4 entries; at most 63 groups).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {
class programming_helper_t;
} // namespace net

namespace plant {

struct key_run_t {
    std::uint32_t first = 0; // the address of the first group
    std::uint32_t group = 1; // entries per group: 1, 2 or 4
    std::uint32_t length = 0; // groups

    friend bool operator==(const key_run_t&, const key_run_t&) = default;
};

// The sub-address of the call-key commands.
inline constexpr std::uint8_t call_key_subaddr = 126;
// The most groups one command holds.
inline constexpr std::uint32_t max_key_run = 63;
// Tables shorter than this are padded with empty entries (rounded up to a multiple of 4).
inline constexpr std::size_t call_key_table_size = 100;

// How many groups of `group` entries, from the first, continue the run of entries[0]: entry
// n belongs while it equals entries[0] + n / group and that quotient stays below 63. A run
// that ends where the entries around its last group would make one group of twice the size
// gives that group up. An empty span gives 0.
std::uint32_t scan_key_run(std::uint32_t group, std::span<const std::uint32_t> entries);
// The run that starts the entries: empty entries (0) one by one, at most 63; otherwise the
// group size of 1, 2 or 4 covering the most entries (the smaller size on a tie). The span
// must not be empty.
key_run_t find_key_run(std::span<const std::uint32_t> entries);
// The runs that cover the entries, in order.
std::vector<key_run_t> split_key_runs(std::span<const std::uint32_t> entries);

// The table as a panel of that type sends it: the entries, padded with empty entries up to
// 100 (rounded up to a multiple of 4) except on the panels whose type declares pavro_panel,
// which send only what they hold.
std::vector<std::uint32_t> pad_call_key_table(const std::wstring& type_key, std::vector<std::uint32_t> entries);

// Sends the table of a panel of that type: one command per run, each through
// make_packet_out(180).
void program_tarn_call_keys(net::programming_helper_t& helper, const std::wstring& type_key,
                            std::vector<std::uint32_t> entries);

} // namespace plant

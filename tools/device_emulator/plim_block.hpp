#pragma once
// A Plim block (the bus block whose backup memory tl08_memory.hpp keeps) at one bus address
// behind the emulated gateway (gateway.hpp), as its programming and read-back meet it. A
// block that is the plant's top device is the session's gateway itself: address 0.
//
// Programming (device programming frames to its address, items {id, length, bytes}):
//   46 40 00     the probe of the panel table: answered with an empty item list (the block
//                takes the extended tables), or with the bytes of "plim-block legacy"
//   any packet   acknowledged with an empty item list; the gateway writes every item to the
//                values file. With "plim-block lift-control on" the first acknowledgement
//                after a probe carries the item {45, 2, 73 00} (lift control refused).
//                The block keeps what it takes: 7 ring time, 8 conversation time, 11 door
//                address, 13 and 14 the aux records, and the records of the tables 28, 29
//                and 17 (a probe starts new tables); the backup's erase and write items go to
//                the block's memory (tl08_memory.hpp), which "Reload from" then reads
// Read-back (a request item {code, 0} alone; on the gateway route or, with "tl08 on", inside
// the application frames of the layer-3 route):
//   07 80, 08 80        {code, 2, time (16 bits)}: ring time, conversation time
//   0D 80, 0E 80        {code, 3, mode, time (16 bits)}: AUX1, AUX2
//   0B 80               {code, 4, door address (32 bits)}
//   1C C0, 1D C0, 11 C0 the start of table 28, 29 or 17: {code, 0}
//   1C 80, 1D 80, 11 80 the next record of that table {code, length, record}, then {01 00 00}
// Numbers are low byte first.
//
// Commands (emulator_t::command; lines that begin with "plim-block"):
//   plim-block <address> | off             plays the block at that bus address, or not
//   plim-block legacy <hex bytes> | off    the probe's answer: these bytes (the legacy
//                                          tables), or empty (the extended tables)
//   plim-block lift-control on | off       refuses lift control after the next probe
//   plim-block silent on | off             the block answers nothing on either route
//   plim-block ring <n> | conversation <n> | door <n> | aux1 <mode> <time> | aux2 <mode> <time>
//                                          the values the read-back answers
//   plim-block stats                       "ok probes <n> packets <n> items <n> reads <n>"
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

class plim_block_t {
public:
    using bytes_t = std::vector<std::uint8_t>;
    static constexpr std::uint16_t probe_id = 0x4046;

    // Runs a "plim-block ..." line: none when the line is not one, else "ok..." or "error: ...".
    std::optional<std::string> command(std::string_view line);

    // The block is played at that bus address.
    bool is_at(std::uint16_t address) const { return address_ && *address_ == address; }
    bool is_on() const { return address_.has_value(); }
    bool silent() const { return silent_; }

    // A read-back request of the block: the reply item; none when `code` is none of its
    // read-back codes.
    std::optional<bytes_t> answer_request(std::uint16_t code);
    // Takes a pool packet's items (`count` bytes of whole items); returns the reply items
    // the acknowledgement carries (none: an empty item list).
    bytes_t take_items(const std::uint8_t* items, std::size_t count);
    // Where the items of its pool packets go as well: the block's backup memory.
    std::function<void(const std::uint8_t* items, std::size_t count)> memory;

    struct aux_t {
        std::uint8_t mode = 1;
        std::uint16_t time = 2;
    };
    std::uint16_t ring_time() const { return ring_; }
    std::uint16_t conversation_time() const { return conversation_; }
    std::uint32_t door() const { return door_; }

private:
    std::optional<std::uint16_t> address_;
    bytes_t legacy_;          // the probe's answer bytes; empty: extended tables
    bool lift_control_ = false;
    bool lift_pending_ = false;
    bool silent_ = false;
    std::uint16_t ring_ = 30;
    std::uint16_t conversation_ = 60;
    std::uint32_t door_ = 0xFFFFFFFF;
    aux_t aux1_;
    aux_t aux2_;
    // The records of tables 28, 29 and 17, and the next record the read gives of each.
    std::vector<bytes_t> tables_[3];
    std::size_t cursors_[3] = {};
    std::uint64_t probes_ = 0;
    std::uint64_t packets_ = 0;
    std::uint64_t items_ = 0;
    std::uint64_t reads_ = 0;
};

} // namespace emu

#pragma once
// A Tarn block on the gateway's Tarn bus (gateway.hpp), as far as its programming shows:
//
//   tarn-block <identifier> <address> | off   the block: its selection (FE + identifier) is
//                                             answered with FF, the address (16 bits, high
//                                             byte first), 05, the plates mask; it answers
//                                             whatever "tarn-device" says
//   tarn-block-mask <n>                       the plates mask: bit i, panel position i in use
//                                             (0 to 7; 0 at start)
//   tarn-block-plate <position> <identifier>  the panel identifier announced at position 0-2
//   tarn-block-reply <byte>                   the first byte of its panel announcements
//                                             (0x67 at start; another one on demand)
//   tarn-block-repeat <n>                     each announcement goes n times (1 to 5; 1 at
//                                             start), as old units send their answers
//
// Once selected, outside a job:
//   panel query FF 00 00 7F 28    answered with the first byte and the identifier (32 bits,
//                                 high byte first) of the next position whose bit is set in
//                                 the mask, counted from the selection; unanswered once every
//                                 such position was announced
//   session command FF ah al 7F 27
// anything else is a parameter command as a panel takes it. The job's chunks are the
// gateway's; every data packet of an accepted chunk is also written as the word it carries.
// The values file gets, one line each:
//   tarn-query <identifier> <position> | -      a panel query and the position announced
//   tarn-session <identifier> <5 bytes in hex>  the session command
//   tarn-word <identifier> <value> <sub-address> <code>   a data packet of an accepted chunk
//                                               (value as 4 hex digits, the others decimal)
// and the gateway's "tarn-close" line for the stop broadcast that releases it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct tarn_block_settings_t {
    static constexpr std::size_t positions = 3;
    static constexpr std::uint8_t announcement = 0x67;

    std::optional<std::uint32_t> identifier; // none: no block on the bus
    std::uint16_t address = 0;
    std::uint8_t mask = 0;
    std::array<std::uint32_t, positions> plates{};
    std::uint8_t reply_byte = announcement;
    std::uint32_t repeat = 1;
};

// Applies a "tarn-block", "tarn-block-mask", "tarn-block-plate", "tarn-block-reply" or
// "tarn-block-repeat" command
// to `next`. False when `words[0]` names none of them; otherwise true, with `good` telling
// whether the line was valid (`next` unchanged when not).
bool apply_tarn_block_command(const std::vector<std::string_view>& words, tarn_block_settings_t& next, bool& good);

class tarn_block_t {
public:
    // The selection of `identifier`: the block's answer when it is the block, else none.
    std::optional<std::array<std::uint8_t, 5>> select(const tarn_block_settings_t& settings, std::uint32_t identifier);
    // A bus command of five bytes to the selected block outside a job: true when the block
    // took it as its own (`reply` its answer, possibly empty, to be sent settings.repeat
    // times; `line` its values-file line).
    bool command(const tarn_block_settings_t& settings, const std::uint8_t* bus, std::vector<std::uint8_t>& reply,
                 std::string& line);
    // The values-file line of a data packet (4 bytes) of an accepted chunk.
    static std::string word_line(std::uint32_t identifier, const std::uint8_t* packet);

private:
    std::size_t next_position_ = 0; // the position the next announcement starts looking at
};

} // namespace emu

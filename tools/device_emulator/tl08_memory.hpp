#pragma once
// The backup memory of a Plim block (TL08), as the emulated device keeps it. With "tl08 on"
// the device at the end of the link (its identifier: "id") plays the block:
//
//   selector 0   the layer-3 address query for its identifier (layer3_device.hpp's form) is
//                answered with kind 8 and the address of "tl08 address"
//   selector 1   01 w0 w1 w2 w3 <application-programming frame> (programming/app_layers.hpp):
//                open (0D) and close (0F) frames are taken without an answer; the payload of
//                a data frame (0E) is
//                  02 80 00              identify: answered {02 00, length, identity text}
//                                        (the code of "tl08 identify"; text only with code 2)
//                  2E 80 05 a0-a3 n      read n (1 to 32) bytes at address a: answered
//                                        {2E 00, 4 + n, a0-a3, the bytes}
//                  {code, 0}             a read-back request of the Plim block, when one is
//                                        played (plim_block.hpp): answered by the block
//                  any other             pool items: 0x402E {first, after} fills that range
//                                        with FF, 0x002E {address, bytes} writes the bytes;
//                                        answered with an empty data frame
//                answers go back behind the same selector and word
//
// The memory spans 0x60000 up to 0x80000 (two 64 KiB sectors) and starts erased (FF). Reads
// outside it give FF; writes outside it are dropped.
//
// Commands (emulator_t::command; lines that begin with "tl08"):
//   tl08 on | off            plays the block, or not
//   tl08 address <n>         the layer-3 address it answers (1 at start)
//   tl08 identify <code> | silent   the code of the identify answer (2 at start), or none
//   tl08 identity <text>     the identity text (no blanks; "TL08" at start)
//   tl08 silent-after <n> | off     answers n more read requests, then none
//   tl08 erase               the whole memory back to FF
//   tl08 load <file>         the file's bytes from 0x60000 (at most 128 KiB), FF after them
//   tl08 save <file>         writes the whole memory (128 KiB) to the file
//   tl08 stats               "ok reads <n> writes <n> erases <n>": requests taken so far
#include "link/packet.hpp"
#include "plim_block.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

class tl08_memory_t {
public:
    static constexpr std::uint32_t base = 0x60000;
    static constexpr std::uint32_t size = 0x20000;
    static constexpr std::uint16_t identify_request = 0x8002;
    static constexpr std::uint16_t read_request = 0x802E;
    static constexpr std::uint16_t erase_item = 0x402E;
    static constexpr std::uint16_t write_item = 0x002E;

    tl08_memory_t();

    // Runs a "tl08 ..." line: none when the line is not one, else "ok...", or "error: ...".
    std::optional<std::string> command(std::string_view line);

    // Answers a payload (selector byte first) of the device with that identifier: true when
    // the block took it (its answers, possibly none, in `replies`). With a Plim block played
    // (`block` on), a data frame holding one of the block's read-back requests is answered
    // by the block, and a silent block answers nothing here either.
    bool answer(const net::packet_t& payload, std::uint32_t identifier, std::vector<net::packet_t>& replies,
                plim_block_t* block = nullptr);

    const std::vector<std::uint8_t>& memory() const { return memory_; }

    // Takes the erase and write items among pool items {id, length, bytes} (`length` bytes),
    // whichever route they came by (the block's programming behind the gateway too).
    void take_items(const std::uint8_t* data, std::size_t length);

private:
    bool answer_data(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& reply,
                     plim_block_t* block);

    bool on_ = false;
    std::uint32_t address_ = 1;
    std::optional<std::uint16_t> identify_code_ = 2;
    std::string identity_ = "TL08";
    std::optional<std::uint32_t> reads_left_;
    std::vector<std::uint8_t> memory_;
    std::uint64_t reads_ = 0;
    std::uint64_t writes_ = 0;
    std::uint64_t erases_ = 0;
};

} // namespace emu

#pragma once
// A device taking a firmware image, on the framed serial link or behind the bus (the payloads
// it is handed are the transfer's commands, with or without a modular-bus frame):
//
//   version  5B 80 00                  -> 5B 00 00 <hw id> 00 00 <revision> 00 00
//   start    13 00 04 <size le32>      -> 16 00 00 01   (status 0 when refused)
//   block    14 00 <n+5> <offset> <sum> <data>  -> 16 00 00 01; the data is kept at its offset
//   end      15 00 04 <checksum le32>  -> 16 00 00 01 when the checksum is the image's
//                                         Adler-32 started from 0, else 16 00 00 00
//   restart  17 00 00                  -> nothing (noted)
//
// With a module code the target is a plug-in module: it takes only 'M' 00 L <code> frames
// and answers in the same frame. Faults on demand, each as a setting of the target.
#include "link/packet.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace emu {

class firmware_target_t {
public:
    struct settings_t {
        std::uint8_t hardware_id = 0;
        std::uint8_t revision = 0;
        std::uint32_t module_code = 0;   // 0: plain payloads
        bool silent = false;             // takes everything, answers nothing
        bool refuse_start = false;       // start answered with status 0
        bool silent_end = false;         // the end command is not answered
        bool refuse_end = false;         // the end answered with status 0
        std::optional<std::uint16_t> block_code{}; // blocks answered with this code (1, 45)
        std::optional<std::uint16_t> end_code{};   // the end answered with this code, status 1
        int refuse_blocks = 0;           // the next n blocks are refused (status 0)
        int silent_blocks = 0;           // the next n blocks are not answered
    };
    struct state_t {
        std::vector<std::vector<std::uint8_t>> commands; // every command taken, unwrapped
        std::uint32_t announced = 0;
        std::vector<std::uint8_t> image;
        std::optional<std::uint32_t> end_checksum;
        bool image_good = false; // the end's checksum matched what was written
        int restarts = 0;
        int version_requests = 0;
    };

    firmware_target_t() = default;
    explicit firmware_target_t(settings_t settings) : settings_(settings) {}

    // Takes a payload that is one of the commands above (for this module); its answer, if
    // any, goes to `replies`.
    bool answer(const net::packet_t& payload, std::vector<net::packet_t>& replies);

    void change(const std::function<void(settings_t&)>& edit);
    state_t state() const;

private:
    mutable std::mutex mutex_;
    settings_t settings_;
    state_t state_;
};

} // namespace emu

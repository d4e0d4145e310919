#pragma once
// Receivers on the gateway's Tarn bus (gateway.hpp), as far as their programming shows: the
// indoor units, the switchboards and the distributors that the host opens one by one by their
// identifier and programs with five-byte packets FF, value (16 bits, high byte first),
// command, argument.
//
//   tarn-receiver <identifier> <address> [short | switchboard] | off
//                       a receiver: its selection (FE + identifier) is answered with FF, its
//                       current bus address (16 bits, high byte first), 05, 00, whatever
//                       "tarn-device" says. "short" keeps a call record of six words (0 to
//                       5) instead of seven; "switchboard" takes its data block bzip2
//                       compressed
//   tarn-receiver-fault <identifier> none | swap | silent | bad-start | word <index> <value>
//                       how it answers a call-record request: its words 1 and 2 swapped,
//                       no reply at all, replies starting with 00 instead of FF, or the
//                       word at that index replaced by the value
//
// Once selected, outside a job, a receiver takes:
//   current address  FF cur 04 00, then new address FF new 06 00: its address becomes new
//   call-record word FF value cmd i    (cmd 26 or 17, i the word's index 0 to 6)
//   record request   FF addr cmd 00    (cmd 25 or 16): answered with one packet per word
//                                      of its record, FF, word (16 bits, high byte first),
//                                      00, index
//   block announce   FF count 7F 39    the byte count of the next job's block
// and a job (the gateway's chunks) whose words on sub-address 125 carry the block three
// bytes a word: value high, value low, code. The job's end (its closing packet, or the stop
// broadcast that follows the job) cuts the block to the announced count (a switchboard
// decompresses it). Every command also goes to the values file as the
// gateway's "tarn-command" line; besides, one line each:
//   tarn-address <identifier> <old> <new>          an address change (4 hex digits each)
//   tarn-record <identifier> <cmd> <w0> <w1> ...   the call-record words written since the
//                                                  selection (4 hex digits each, up to the
//                                                  highest index written), once its last
//                                                  word came (or at the release when it
//                                                  did not)
//   tarn-request <identifier> <cmd> <address>      a record request
//   tarn-data <identifier> <bytes in hex> | -      the block of a job (decompressed for a
//                                                  switchboard; "-" when empty); a block that
//                                                  does not decompress gives
//   tarn-data-bad <identifier>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

struct tarn_receiver_settings_t {
    enum class kind_e { plain, short_record, switchboard };
    enum class fault_e { none, swap, silent, bad_start, word };

    std::uint16_t address = 0;
    kind_e kind = kind_e::plain;
    fault_e fault = fault_e::none;
    std::uint8_t fault_index = 0;
    std::uint16_t fault_value = 0;
};

// The receivers on the bus, by identifier.
using tarn_receivers_settings_t = std::map<std::uint32_t, tarn_receiver_settings_t>;

// Applies a "tarn-receiver" or "tarn-receiver-fault" command to `next`. False when
// `words[0]` names neither; otherwise true, with `good` telling whether the line was valid
// (`next` unchanged when not).
bool apply_tarn_receiver_command(const std::vector<std::string_view>& words, tarn_receivers_settings_t& next,
                                 bool& good);

class tarn_receivers_t {
public:
    using bytes5_t = std::array<std::uint8_t, 5>;

    // The selection of `identifier`: the receiver's answer when it is one, else none.
    std::optional<bytes5_t> select(const tarn_receivers_settings_t& settings, std::uint32_t identifier);
    // A five-byte command to the selected receiver outside a job: true when the receiver took
    // it as its own (`replies` its answers, `lines` its values-file lines).
    bool command(const tarn_receivers_settings_t& settings, std::uint32_t identifier, const std::uint8_t* bus,
                 std::vector<bytes5_t>& replies, std::vector<std::string>& lines);
    // A data packet (4 bytes) of an accepted chunk of the selected receiver's job.
    void data_packet(std::uint32_t identifier, const std::uint8_t* packet);
    // The selected receiver's job ended: its "tarn-data" line.
    std::string job_ended(const tarn_receivers_settings_t& settings, std::uint32_t identifier);
    // The stop broadcast released the receiver: its lines ("tarn-record" when words came).
    std::vector<std::string> closed(std::uint32_t identifier);

    // The receiver's current address and record words (for tests in-process).
    std::optional<std::uint16_t> address(std::uint32_t identifier) const;

private:
    struct state_t {
        std::uint16_t address = 0;
        std::uint16_t settings_address = 0; // the address of the settings it was made from
        bool seen = false;
        bool short_record = false;
        std::optional<std::uint16_t> told;  // the current address the host sent (command 4)
        std::array<std::uint16_t, 7> words{};
        int highest_written = -1;           // since the selection
        std::uint8_t record_command = 0;
        std::uint16_t announced = 0;
        std::vector<std::uint8_t> block;
    };

    static std::string record_line(std::uint32_t identifier, const state_t& state);

    std::map<std::uint32_t, state_t> state_;
};

} // namespace emu

#pragma once
// Sending a device's configuration over the Tarn bus.
//
// A job collects parameter words, packs them into four-byte data packets and sends them in
// chunks of eight. Every command on the bus starts with the byte FF and goes out through
// the helper's make_packet_out(180):
//
//   start of data       FF 00 08 7F 1C      (once, before the first chunk)
//   data                FF vh vl sa cd      (one data packet: value high, low, sub-address, code)
//   end of chunk        FF ch cl 7F 18      (CRC-16/XMODEM of the chunk's data packets)
//   acknowledgement     FF pf ac 7F 19      (from the device: password failed, accepted)
//   compatibility       FF 00 00 11 00      (plants with old units, after each acknowledgement)
//   stop                FF 00 00 05 00
//
// The device must already be selected (tarn_open_device).
#include "core/commands.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/packet.hpp"
#include "programming/tarn_bus.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

// The device took a chunk but refuses the password it holds ("Password check failed."): a
// document error of its own kind, so that the password exchanges can tell it.
class tarn_password_failed_t : public doc::document_exception_simple_t {
public:
    tarn_password_failed_t();
};

// The device answered every chunk sent to it and refused the data each time, past the repeats
// ("Too many errors: the device refused the data N times in a row"): a document error of its
// own kind, so that a step can say which data was refused.
class tarn_data_refused_t : public doc::document_exception_simple_t {
public:
    explicit tarn_data_refused_t(int times_in_row);
    int times_in_row() const noexcept { return times_in_row_; }

private:
    int times_in_row_;
};

// One parameter word.
struct tarn_parameter_t {
    std::uint16_t value = 0;
    std::uint8_t subaddr = 127; // the addressed part of the device; 127: the device itself
    std::uint8_t code = 0;

    friend bool operator==(const tarn_parameter_t&, const tarn_parameter_t&) = default;
};

// The CRC-16/XMODEM of the bytes (polynomial 0x1021, initial 0, no reflection, no final XOR),
// continued from `crc`.
std::uint16_t tarn_checksum(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// How a transfer behaves beyond its bytes. The defaults are the program's: the command-line
// options "wait-after-ms" and "debug-tarn" and the configuration's "legacy_dusko".
struct tarn_send_options_t {
    // The pause after each chunk before its extra wait.
    std::uint32_t wait_after_ms = 10;
    // Bus debugging: no acknowledgement is awaited, every chunk counts as accepted.
    bool debug = false;
    // Plants with old units: the compatibility command follows each acknowledgement.
    bool legacy = false;

    static tarn_send_options_t current();
};

// A badge as the Tarn bus receives it: the entry number and its codes in the clear
// (hexadecimal digits; an empty second code is absent).
struct tarn_badge_t {
    std::uint16_t number = 0;
    std::wstring code;
    std::wstring second_code;
};

class tarn_programming_data_t {
public:
    static constexpr std::uint8_t device_subaddr = tarn::device_subaddr;
    static constexpr std::size_t chunk_packets = 8;
    static constexpr std::uint32_t command_pause_ms = 180;
    static constexpr std::uint32_t drain_ms = 500;
    static constexpr std::uint32_t ack_timeout_ms = 16000;
    static constexpr std::uint32_t after_ack_ms = 100;
    // A chunk holding a packet of code 4 (a slow write in the device) waits this long.
    static constexpr std::uint32_t slow_chunk_wait_ms = 3500;
    static constexpr std::uint32_t error_wait_ms = 1000;
    static constexpr int min_retries = 4;

    // Codes the packing and the callers share.
    static constexpr std::uint8_t code_address = 11;  // entry address (register A)
    static constexpr std::uint8_t code_badge = 16;    // badge code words (register B)
    static constexpr std::uint8_t code_badge2 = 20;   // second badge code words (register C)
    static constexpr std::uint8_t code_number_high = 12; // numeric short code, high 16 bits
    static constexpr std::uint8_t code_number_low = 13;  // numeric short code, low 16 bits
    static constexpr std::uint8_t code_short = 72;    // short-code text words
    static constexpr std::uint8_t code_password = 42; // plant password text

    // One word {value, sub-address, code}.
    void add_parameter(std::uint8_t code, std::uint16_t value, std::uint8_t subaddr = device_subaddr);
    // Wide values, on the device itself: 32 bits as (v >> 16, code), (v & 0xFFFF, code + 1);
    // 40 and 64 bits shifted left by 8 first, then their 16-bit parts from the highest,
    // each with the code, the last with code + 1 (3 words for 40 bits, 4 for 64).
    void add_parameter32(std::uint8_t code, std::uint32_t value);
    void add_parameter40(std::uint8_t code, std::uint64_t value);
    void add_parameter64(std::uint8_t code, std::uint64_t value);
    // A text of up to 12 bytes, two bytes a word (the first byte high), on the device
    // itself: at most six words, ending after the first word that holds a byte 0xFF. An odd
    // last byte is paired with 0.
    void add_text(std::uint8_t code, const std::string& text);
    // A short-code entry: only when bit 1 of the flags is set and the text is not empty,
    // the address word (code 11), then the text in UTF-8 two bytes a word (code 72; the
    // first byte high, an odd last byte paired with 0).
    void add_short_code(std::uint8_t flags, std::uint16_t address, const std::wstring& text);
    // A call code of digits only: the address word (code 11), then the code read as
    // hexadecimal with every digit 0 taken as A ("102" is 0x1A2), its high 16 bits as a
    // code-12 word and its low 16 bits as a code-13 word. An empty code, one with any other
    // character, or one of more than 8 digits (which 32 bits cannot hold) adds nothing.
    void add_numeric_short_code(std::uint16_t address, const std::wstring& code);
    // A badge: the number (code 11), its code (code 16), its second code when present
    // (code 20). A code is read as hexadecimal: up to 8 digits are two words of 16 bits,
    // exactly 10 digits three words (the top 8 bits first), 9 and 11 to 16 digits four
    // words; all words carry the code of the field, highest part first. An empty code adds
    // nothing; more than 16 digits or a character that is not a hexadecimal digit:
    // std::invalid_argument "Invalid badge code".
    void add_badge(const tarn_badge_t& badge);

    // Packs the words into data packets (appended to `packets`) and empties the words:
    // a word on another sub-address goes as it is; an address word (11) and a code-12 word
    // go only when their value differs from register A (resp. C); words of codes 13, 17, 21
    // and 72 fold with register A, 16 with B, 20 with C: when the next word's code is 11,
    // 68 or 71 the word goes with its code raised by 1 (same value as the register) or by 2
    // (the register then counts one up). The last word is followed by {0, 127, 11}.
    void build_packets();

    // Sends the job: build_packets, then the chunks; true when it returns. Failures are
    // exceptions: "No reply" (no acknowledgement within 16 s), value_mismatch_exception_t (a malformed
    // acknowledgement), "Password check failed." (the device took the chunk but refuses the
    // password), "Too many errors: the device refused the data N times in a row" (after the
    // stop command, once `retries` refusals in a row were spent; an accepted chunk gives the
    // budget back up to 4). Packets not yet accepted stay in the job. An empty job sends
    // nothing.
    bool send(programming_helper_t& helper, int retries, const tarn_send_options_t& options);
    bool send(programming_helper_t& helper, int retries);
    // The chunk size argument some callers pass is not used: chunks are always 8 packets.
    bool send(programming_helper_t& helper, int chunk_size, int retries)
    {
        (void)chunk_size;
        return send(helper, retries);
    }

    bool empty() const noexcept { return words.empty() && packets.empty(); }

    std::vector<tarn_parameter_t> words;
    std::vector<packet_t> packets;
};

} // namespace net

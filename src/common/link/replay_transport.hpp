#pragma once
// A transport that plays a device from a text file instead of opening a port or a
// connection: the "serdata" option (recorded serial data) and the "emulate" option (an
// emulated device for the serial and TCP links) both name such a file.
//
// The file is UTF-8 text, one record per line:
//
//     # a comment; blank lines are skipped, and "#" starts a comment anywhere on a line
//     <  00 07 78 56 34 12  @100     a packet from the device, framed by the transport
//     <= 82 00 01 83 01              bytes from the device as they stand (recorded data, noise)
//     >  00 01                       a packet the program is expected to send
//
// Bytes are hexadecimal, two digits a byte, in groups of any even length ("0007" = "00 07").
// "@N" at the end of a device line ("<", "<=") pauses N milliseconds (at most 60000) before
// its bytes arrive.
//
// Replay: the device lines arrive in file order. A device line waits until the program has
// sent every packet of the ">" lines above it, then for its pause. The program's packets are
// unframed and compared with the ">" lines in order; a packet that differs fails the write
// with the file's line number. Packets sent after the last ">" line are taken and ignored,
// and when the device lines are used up the device stays silent.
//
// Limits (the file comes from outside): at most 8 MiB, 100000 records, 16384 bytes a record.
#include "link/transport.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class frame_decoder_t;

struct replay_record_t {
    enum class kind_e { device_packet, device_bytes, program_packet };
    kind_e kind;
    std::vector<std::uint8_t> bytes;
    std::chrono::milliseconds pause{0};
    unsigned line = 0;
};

struct replay_script_t {
    static constexpr std::uintmax_t max_file_size = 8u << 20;
    static constexpr std::size_t max_records = 100000;
    static constexpr std::size_t max_record_bytes = 16384;
    static constexpr std::chrono::milliseconds max_pause{60000};

    // Parses a script; `source` names it in errors. Throws link_error_t
    // "<source>, line <n>: <what is wrong>".
    static replay_script_t parse(std::istream& in, const std::string& source);
    // Reads the file; errors name the file ("Cannot read the replay file <path>: <reason>").
    static replay_script_t load(const std::filesystem::path& path);

    std::vector<replay_record_t> records;
};

class replay_transport_t : public transport_t {
public:
    replay_transport_t(replay_script_t script, std::string name);
    ~replay_transport_t() override;

    void write(const std::uint8_t* bytes, std::size_t count) override;
    using transport_t::write;
    std::size_t read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout) override;
    void cancel() override;
    void close() override;
    bool is_open() const override;
    std::string name() const override;

private:
    using clock_type = std::chrono::steady_clock;
    // Makes the next device record current once every program line above it was sent;
    // false when there is none to play yet.
    bool prepare_locked();

    const replay_script_t script_;
    const std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t play_ = 0;          // the next device record to play
    std::size_t expect_ = 0;        // the next program record to match
    std::size_t taken_ = 0;         // bytes of the current device record already read
    std::vector<std::uint8_t> current_; // the bytes of the current device record
    clock_type::time_point due_{};  // when the current device record may arrive
    bool cancelled_ = false;
    bool closed_ = false;
    std::unique_ptr<frame_decoder_t> written_;
    std::vector<packet_t> sent_;    // packets unframed from the program's writes
};

} // namespace net

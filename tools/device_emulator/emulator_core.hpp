#pragma once
// A device at the far end of a link: a bus device behind a pseudo-terminal (the host opens
// the slave side as its serial port) or a gateway listening on TCP 127.0.0.1, both speaking
// the escaped framing of the device link.
//
// The device answers through its device model (identification on selector 0, echo on the
// others) and misbehaves on demand. Behaviour is changed by line commands, which the
// program also takes as command-line options ("--delay 200" is the command "delay 200"):
//
//   id <n>                   the identifier answered to an identification request
//   welcome <n> | off        the gateway welcome: on every new TCP connection the gateway
//                            announces itself with [0x00, 0x07, n little-endian]; an Ossel
//                            gateway ("ossel on") announces its identifier (the "id" value)
//                            in place of n, as it answers the identification request
//   announce                 sends [0x00, 0x07, identifier] on every open link now
//   service-pin <kind> <code> [family <n>]
//                            sends the service pin [0x00, 0x0A, kind, code] (link/wire.hpp)
//                            on every open link now, as a badge reader or a device whose
//                            service button is pressed does: kind 0 a keypad (manual) code,
//                            1 an IR code, 2 (or any other up to 255) an RFID code or an
//                            identifier. The code has no blanks, 1 to 64 bytes as given.
//                            A link that has asked for identifier collection ([0x00, 0x20,
//                            device]) also gets, for kind 2 and a code of 1 to 8 hex digits,
//                            the Plim announcement [0x00, 0x21, code (32 bits), 0x06,
//                            family (24 bits), 0x00, 0x00], numbers low byte first: the
//                            identifier of a Plim device whose service pin is pressed. The
//                            family is the product code of the device's type (2 for a
//                            "Block Zefra"); without it 0, which names the family in the
//                            identifier's bits 16-23
//   silent [on|off]          answers nothing (no welcome either)
//   garbage [on|off]         sends noise before every frame: stray bytes, frames begun and
//                            never ended, frames with a wrong checksum; every real frame
//                            stays whole, so a decoder that resynchronises recovers them all
//   bad-checksum [on|off]    every frame sent carries a wrong checksum
//   delay <ms>               replies leave that long after their request came
//   cut <n> | off            cuts the link once n more frames have been received and
//                            answered; "cut 0" cuts every open link now. A pseudo-terminal
//                            is then gone for good; the TCP gateway accepts new connections
//   seed <n>                 seeds the noise of "garbage"
//   record <file> | off      writes the exchange to the file as a replay script of the link
//                            (link/replay_transport.hpp): "> payload" for each frame
//                            received, "< payload [@delay]" for each frame sent, "<= bytes"
//                            for what was sent with noise or a wrong checksum. The file is
//                            written anew; "record off" closes it. The path has no blanks
//   send <hex> [<hex>...]    sends these frames now on every open link, each a payload as
//                            hex digits, selector byte first ("send 0267123456")
//   rule <prefix> [times <n>] [delay <ms>] -> <reply> [<reply>...]
//                            a received payload that begins with <prefix> (hex pairs, "??"
//                            for any byte) is taken by the first such rule, in the order
//                            given: its replies (hex payloads) are sent and nothing else
//                            answers it; "-" as the only reply swallows it. A rule with
//                            "times" is used n times, then dropped; "delay" replaces the
//                            configured delay for its replies
//   rules clear              drops every rule
//   detect-devices <device>... | off   the devices that answer a device search (detection.hpp)
//   bus-node <identifier> <address> [...] | bus-nodes clear   the Plim devices behind the
//                            block: layer-3 address answers and settings reads (bus_nodes.hpp)
//   clear-password [on|off]  takes the clear-password frames and checks their unlock code
//                            against its identifier's (clear_password.hpp); counted in "stats"
//   normal                   clears every fault (silent, garbage, bad checksum, delay, cut,
//                            silent-after, users-silent-after, tarn-refuse, tarn-password-fail,
//                            device-silent, module-version-fault; a silent factory default
//                            answers again)
//   baud <n> | off           paces the wire at n bit/s, 10 bits a byte each way: a frame is
//                            acted on once its bytes have had their wire time, and replies
//                            leave one after another, each when its own bytes would have
//                            crossed the wire
//   stats                    answers "ok received <n> sent <n> connections <n> cuts <n>
//                            bytes-in <n> bytes-out <n> wire-us <n> programming <n> items <n>
//                            assigned <n> chunks-ok <n> chunks-refused <n> factory-commands <n>
//                            passwords-cleared <n> passwords-refused <n> turnarounds <n>
//                            shortest-turnaround-us <n>": frames and bytes each way, the
//                            wire time of the paced frames both ways, what the gateway's
//                            devices took (gateway.hpp), the clear-password frames taken, and
//                            on a pseudo-terminal the host's turnarounds (from the last byte
//                            sent to the host's next byte) and the shortest of them
//
// The gateway side of a programming session (gateway.hpp):
//
//   gateway [on|off]         answers address assignment, device programming frames and the
//                            Tarn bus as a gateway does (off: those selectors echo)
//   silent-after <n> | off   answers n more device programming frames, then falls silent
//                            as "silent" does
//   record-values <file> | off   writes every value the devices take to the file
//   tarn-device any | none | <identifier>   the Tarn bus device that answers a selection
//   tarn-silent-after <n> | off   the Tarn bus device answers n more selections, then none
//   tarn-status <n>          the status byte of its answer to the selection
//   tarn-refuse <n>          refuses the next n sound chunks
//   tarn-password-fail [on|off]   acknowledgements report a failed password check
//   user <key> <group> <name> [<rfid>]   appends a user to the devices' user list (the name
//                            without blanks; the RFID code as hex digits, at most 16)
//   users clear              empties the user list
//   users-per-part <n>       user records in one part of the list (1 to 64; 3 at start)
//   users-silent-after <n> | off   sends n more user records, then leaves the user list
//                            requests unanswered (the rest of the gateway still answers)
//
// A Plim panel's read-back after programming (gateway.hpp):
//
// Plim camera selectors and the factory default (gateway.hpp):
//
//   device-silent <address> | off   the device at that bus address answers nothing
//   factory-default on | silent | off   six-byte device frames are factory-default commands:
//                            all recorded ("command" lines of the values file), command 19
//                            answered when on, none when silent
//
//   plim-door-time <n>       the door-open time the panels answer (0 to 65535; 2 at start)
//   plim-record <n> <m>      appends a record {n (32 bits), m (16 bits)} to the panels' list
//   plim-records clear       empties the list
//   plim-panel <address> plim|vrel|pool | off, plim-refuse <id>... | clear,
//   plim-packet-limit <n> | off [<address>], plim-identifier <address> <identifier>,
//   plim-password accept | refuse
//                            pool devices recording every packet (Plim and Vrel panels, a
//                            modular Zefra panel or CAN module) at their addresses, the items
//                            they refuse, the largest packet they take (plim_panel.hpp)
//   io-module <address> [version <text>|none|refuse] [description <text>] [time <n>]
//   [select-content <relay>], io-module-event <address> <relay> <kind> <value> <range>,
//   io-module off
//                            I/O modules (TSN08, Gresk3) answering their version request and
//                            their read-back (io_module.hpp); their pools go to the pool
//                            device at the same address
//
// A Tarn block on the Tarn bus (tarn_block.hpp):
//
//   tarn-block <identifier> <address> | off, tarn-block-mask <n>,
//   tarn-block-plate <position> <identifier>, tarn-block-reply <byte>, tarn-block-repeat <n>
//
// Receivers on the Tarn bus (tarn_receiver.hpp):
//
//   tarn-receiver <identifier> <address> [short | switchboard] | off,
//   tarn-receiver-fault <identifier> none | swap | silent | bad-start | word <index> <value>
//
// The backup memory of a Plim block: "tl08 ..." (tl08_memory.hpp; emulator_t::command only).
// A Plim block relaying the gateway's Tarn bus: "plim-tunnel ..." (plim_tunnel.hpp;
// emulator_t::command only).
//
// A module answering the firmware-version request on the serial line: "module-version ...",
// "module-version-fault ...", "module-version-release" (module_version.hpp).
//
// Numbers are decimal or 0x-prefixed hexadecimal.
#include "bus_nodes.hpp"
#include "clear_password.hpp"
#include "device_model.hpp"
#include "detection.hpp"
#include "gateway.hpp"
#include "module_version.hpp"
#include "plim_tunnel.hpp"
#include "tl08_memory.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace emu {

struct settings_t {
    static constexpr std::chrono::milliseconds max_delay{60000};
    static constexpr std::uint32_t max_cut = 1000000;
    static constexpr std::uint32_t min_baud = 50;
    static constexpr std::uint32_t max_baud = 4000000;

    std::uint32_t identifier = 0x12345678;
    std::optional<std::uint32_t> welcome = 0xB0000001u; // a TL01 gateway
    bool silent = false;
    bool garbage = false;
    bool bad_checksum = false;
    std::chrono::milliseconds delay{0};
    std::optional<std::uint32_t> cut_after; // frames still to answer before the cut
    std::uint32_t seed = 1;
    std::string record; // the file the exchange is written to, or empty
    std::uint32_t baud = 0; // bit/s of the paced wire; 0: unpaced
    // The service pin the last "service-pin" command sent.
    static constexpr std::size_t max_pin_code = 64;
    std::uint8_t pin_kind = 0;
    std::string pin_code;
    std::uint32_t pin_family = 0; // 24 bits
    gateway_settings_t gateway;
    detection_settings_t detection;
    bus_nodes_settings_t bus_nodes;
    module_version_settings_t module_version;
    // The service version of the device at the end of the link: the single byte 05 is
    // answered 00 06 <text> 00 (the Tarn devices' and the blocks' "Firmware version" on the
    // service road). Empty: not answered.
    std::string service_version;

    // A scripted answer ("rule"): see above.
    struct rule_t {
        std::vector<int> prefix; // bytes, -1 for any byte
        std::optional<std::uint32_t> times;
        std::optional<std::chrono::milliseconds> delay;
        std::vector<net::packet_t> replies; // empty: the frame is swallowed
    };
    std::vector<rule_t> rules;
    // The frames of the last "send", until the emulator has queued them.
    std::vector<net::packet_t> to_send;
    bool clear_password = false;
};

// What a command asks of the running links beyond a change of settings.
enum class action_e { none, announce, cut_now, stats, record, record_values, service_pin, send };

// A decimal or 0x-prefixed hexadecimal number of at most 32 bits, as the commands take it.
std::optional<std::uint32_t> parse_command_number(std::string_view text);

// Applies one command line to `settings`. Returns the action it asks for, or sets `error`
// to a readable text (and leaves `settings` unchanged) when the line is not a command.
action_e apply_command(std::string_view line, settings_t& settings, std::string& error);

class emulator_t {
public:
    struct stats_t {
        std::uint64_t frames_received = 0;
        std::uint64_t frames_sent = 0; // good frames and frames with a bad checksum, noise not counted
        std::uint64_t connections = 0; // links opened: the pseudo-terminal or accepted connections
        std::uint64_t cuts = 0;        // links this side closed on purpose
        std::uint64_t bytes_in = 0;    // bytes read from the links
        std::uint64_t bytes_out = 0;   // bytes written to the links
        std::uint64_t wire_us = 0;     // wire time of the paced frames, both ways
        std::uint64_t collections = 0; // identifier collections the host asked for (a press then announces)
        gateway_t::counters_t gateway;
        clear_password_counters_t clear_password;
        // On a pseudo-terminal, the host's turnarounds: the times from the last byte this
        // side wrote to the first byte the host wrote after it (the quiet the host keeps
        // before it talks again), how many and the shortest (0 when none).
        std::uint64_t turnarounds = 0;
        std::uint64_t shortest_turnaround_us = 0;
    };

    explicit emulator_t(settings_t settings = {}, device_model_t model = {});
    ~emulator_t();
    emulator_t(const emulator_t&) = delete;
    emulator_t& operator=(const emulator_t&) = delete;

    // Opens a pseudo-terminal in raw mode and starts serving it; returns the slave's path.
    // One link per emulator: call this or listen_tcp once. Throws std::runtime_error.
    std::string open_pty();
    // Listens on 127.0.0.1:`port` (0: any free port) and starts serving; returns the port.
    // `host` names another local IPv4 address to listen on (a second device at 127.0.0.2).
    std::uint16_t listen_tcp(std::uint16_t port, const std::string& host = "127.0.0.1");

    // Runs one command (see above); returns its answer line: "ok", "ok <stats>" or
    // "error: <text>". Any thread may call it. When it returns, a change of settings holds
    // for every frame received afterwards and an action ("announce", "cut 0") has been
    // carried out.
    std::string command(std::string_view line);

    settings_t settings() const;
    stats_t stats() const;

    // Closes every link and the listener and joins the serving thread. Idempotent.
    void stop();

    // A device behaviour written in code, for tests that run the emulator in-process: called on
    // the serving thread with every received payload, before the rules, the gateway and the
    // model; it returns true when it took the frame (its replies, possibly none, are sent
    // after the configured delay). It must not call command() or send().
    using responder_t = std::function<bool(const net::packet_t& request, std::vector<net::packet_t>& replies)>;
    void add_responder(responder_t responder);
    void clear_responders();
    // Queues `payload` on every open link now (as "send" does); returns once it is queued.
    void send(net::packet_t payload);

private:
    struct link_t;
    struct pending_t;

    stats_t stats_locked() const;
    void refuse_second_link() const;
    void start();
    void serve();
    void wake() const;
    void accept_links();
    void handle_frame(link_t& link, net::packet_t& payload);
    // Takes in one turnaround of the host (serving thread).
    void note_turnaround(std::chrono::steady_clock::duration quiet);
    // Queues a frame to leave at `due`; the recording notes `pause`, the wait before it left
    // (the configured delay, not the time measured, which the scheduler may shorten by a tick).
    void queue_frame(link_t& link, const net::packet_t& payload, std::chrono::steady_clock::time_point due,
                     std::chrono::milliseconds pause, const settings_t& now);
    void run_actions();
    // Queues `action` for the serving thread and waits until it is carried out; "" or the error.
    std::string post_action(std::unique_lock<std::mutex>& lock, action_e action, std::string_view line);
    void flush(link_t& link);
    // Cuts a link on purpose: a socket at once, a pseudo-terminal once the host has read
    // what was sent before the cut.
    void cut_link(link_t& link);
    void finish_cut(link_t& link);
    void close_link(link_t& link, bool cut);
    // Starts writing the exchange to `path` (stops when empty); returns "" or the error.
    std::string open_record(const std::string& path);
    void record(char direction, const net::packet_t& bytes, std::chrono::milliseconds pause = {});
    void record_note(const char* note);
    void count(std::atomic<std::uint64_t>& counter) noexcept
    {
        counter.fetch_add(1, std::memory_order_relaxed);
    }

    // The wire time of `bytes` at `baud` bit/s.
    static std::chrono::nanoseconds wire_time(std::size_t bytes, std::uint32_t baud);

    const device_model_t model_;
    clear_password_counters_t clear_password_; // guarded by mutex_
    gateway_t gateway_;                     // guarded by mutex_; its values file: serving thread
    tl08_memory_t tl08_;                    // guarded by mutex_
    plim_tunnel_t plim_tunnel_;             // guarded by mutex_
    mutable std::mutex mutex_;
    std::condition_variable done_cv_;
    settings_t settings_;                   // guarded by mutex_
    std::vector<action_e> actions_;         // guarded by mutex_: waiting for the serving thread
    std::vector<net::packet_t> sends_;      // guarded by mutex_: frames waiting to be sent
    std::vector<responder_t> responders_;   // guarded by mutex_
    std::string action_error_;              // guarded by mutex_: what the last actions failed with
    std::uint64_t actions_posted_ = 0;      // guarded by mutex_
    std::uint64_t actions_done_ = 0;        // guarded by mutex_
    bool stopping_ = false;                 // guarded by mutex_
    bool running_ = false;                  // guarded by mutex_: the serving thread is there

    int wake_fd_ = -1;                      // eventfd
    int listener_ = -1;                     // TCP listener, or -1
    std::vector<std::unique_ptr<link_t>> links_; // serving thread only once started
    std::mt19937 random_;                        // serving thread: the noise of "garbage"
    std::optional<std::uint32_t> seeded_;        // the seed random_ was given
    std::unique_ptr<std::ofstream> record_;      // serving thread once started
    std::thread thread_;

    std::atomic<std::uint64_t> frames_received_{0};
    std::atomic<std::uint64_t> frames_sent_{0};
    std::atomic<std::uint64_t> connections_{0};
    std::atomic<std::uint64_t> cuts_{0};
    std::atomic<std::uint64_t> collections_{0};
    std::atomic<std::uint64_t> bytes_in_{0};
    std::atomic<std::uint64_t> bytes_out_{0};
    std::atomic<std::uint64_t> wire_ns_{0};
    std::atomic<std::uint64_t> turnarounds_{0};
    std::atomic<std::uint64_t> shortest_turnaround_ns_{0};
};

} // namespace emu

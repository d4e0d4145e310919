#pragma once
// The gateway side of a programming session, as the emulator plays it when "gateway" is on:
//
//   selector 0, kind 0x08   address assignment [00 08, identifier (32 bits), address (16
//                           bits), both low byte first]: confirmed with [00 09, the same six
//                           bytes]
//   selector 1              device programming frames [01, device address (16 bits, low byte
//                           first), request]: every device answers pool packets (items {id
//                           16 bits low byte first, length 8 bits, bytes}) with [01, address]
//                           and an empty item list, which takes every value. A GSM panel is its
//                           own gateway and answers at address 0
//   selector 2              the Tarn bus, relayed raw both ways: the stop broadcast
//                           FF 00 00 05 00 deselects; the selection FE + identifier (32 bits,
//                           high byte first) of the bus device is answered with FF, value (16
//                           bits, high byte first), 05, status; the selected device takes
//                           parameter data after FF 00 08 7F 1C in chunks of at most eight
//                           FF + 4-byte packets, each closed by FF, CRC-16/XMODEM of the
//                           chunk's packets (high byte first), 7F, 18, and acknowledged with
//                           FF, password-failed flag, accepted flag, 7F, 19. A chunk whose
//                           checksum does not match is refused. An accepted chunk ending
//                           with the job's closing packet 00 00 7F 0B ends the job: the
//                           device takes parameter commands again, or another job. The old units' flag
//                           broadcast FF 00 00 11 00 is taken anywhere and changes nothing.
//
// The devices hold a user list (user records: flags, codes, key, group, name) that the host
// reads with the requests [1C C0 00] (start: answered with an empty reply) and [1C 80 00]
// (next part: up to "users-per-part" records {28 (16 bits), length, payload}, an empty reply
// at the end). Records 28 and 54 in pool packets add or replace the user of their key, 53
// removes the users of its key, so a second read gives the list the host wrote back.
//
// A Plim panel answers the read-back after its programming, each a request item {code, 0}
// answered with the item {code, length, data} behind the address: [06 80 00] with the
// door-open time (16 bits, low byte first); [10 C0 00] (the start of its record list) with no
// data; [10 80 00] with the next list record (32 bits then 16 bits, low byte first), and with
// nothing at all once the list has ended.
//
// A Plim block (plim_block.hpp) at its address answers its probe, pool packets and read-back
// before anything else there; the items it takes are written like every device's.
//
// A Plim camera selector (or any other bus device) is a device address like the others: it
// answers each pool packet and its items are recorded; "device-silent <address>" makes the
// device at that address answer nothing while the others still answer.
//
// The factory-default exchange ("factory-default on"): every device programming frame of six
// request bytes is a command {command (16 bits), argument (32 bits), both low byte first};
// it is recorded and only command 19 is answered ([01, address]). "factory-default silent"
// records the commands and answers none.
//
// What the devices take is written, when asked, to a values file, one line each:
//   item <address> <id> <bytes in hex>      a value of a pool packet the device answered
//   command <address> <command> <argument>  a factory-default command (all recorded)
//   tarn-job <identifier>                   the start of data of a Tarn job (tarn_panel.hpp)
//   tarn <identifier> <4 bytes in hex>      a data packet of an accepted Tarn chunk
//   tarn-command <identifier> <5 bytes> <ms>   a parameter command of the selected Tarn
//                                           panel outside a job (tarn_panel.hpp)
//   tarn-close <identifier>                 the stop broadcast that released it
//   tarn-query, tarn-session, tarn-word     what a Tarn block takes (tarn_block.hpp)
//   tarn-address, tarn-record, tarn-request, tarn-data   what a receiver takes (tarn_receiver.hpp)
//   assign <identifier> <address>           a confirmed address assignment
// (addresses and ids in decimal, identifiers as 0x-prefixed hexadecimal).
#include "io_module.hpp"
#include "link/packet.hpp"
#include "ossel_gateway.hpp"
#include "plim_block.hpp"
#include "plim_panel.hpp"
#include "tarn_block.hpp"
#include "tarn_panel.hpp"
#include "tarn_receiver.hpp"

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace emu {

// What the gateway's devices do beyond the session wire; part of the emulator's settings.
struct gateway_settings_t {
    enum class tarn_e { any, one, none };
    enum class factory_e { off, on, silent };

    bool on = false;                          // "gateway": play the gateway side
    std::optional<std::uint32_t> silent_after; // programming frames still answered before going silent
    tarn_e tarn = tarn_e::any;                // which identifiers the bus device answers to
    std::uint32_t tarn_identifier = 0;        // with tarn_e::one
    std::optional<std::uint32_t> tarn_silent_after; // selections still answered before none is
    std::uint8_t tarn_status = 0;             // the status byte of the selection's reply
    std::uint32_t tarn_refuse = 0;            // chunks still to refuse although sound
    bool tarn_password_fail = false;          // acknowledgements report a failed password check
    std::string values_file;                  // the values file, or empty
    // The user list: one record payload per user, in the order the device keeps them.
    std::vector<std::vector<std::uint8_t>> users;
    // Records in one part of the list; at most 56 + 3 bytes each, so a part stays below 4096.
    static constexpr std::uint32_t max_users_per_part = 64;
    std::uint32_t users_per_part = 3;
    // User records still sent before the list requests go unanswered (counts down to 0, and
    // stays silent there until cleared).
    std::optional<std::uint32_t> users_silent_after;
    // The Plim panels' read-back: the door-open time and the record list.
    std::uint16_t plim_door_time = 2;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> plim_records;
    // The bus address of a device that answers nothing ("device-silent").
    std::optional<std::uint16_t> silent_device;
    // The factory-default exchange.
    factory_e factory_default = factory_e::off;
    // The pool devices that record their packets (plim_panel.hpp).
    plim_panel_settings_t plim_panel;
    // The I/O modules answering their requests (io_module.hpp).
    io_module_settings_t io_modules;
    // A Tarn block on the Tarn bus (tarn_block.hpp).
    tarn_block_settings_t tarn_block;
    // The receivers on the Tarn bus (tarn_receiver.hpp).
    tarn_receivers_settings_t tarn_receivers;
    // The Ossel gateway's question and rejections (ossel_gateway.hpp).
    ossel_gateway_settings_t ossel;
};

// A user record payload: flags 0x18 (0x19 with an RFID code), the RFID code's bytes (the hex
// text decoded, cut or padded to 8), the key and the group (32 bits each, low byte first), and
// the name cut to 23 bytes.
std::vector<std::uint8_t> make_user_record(std::uint32_t key, std::uint32_t group, const std::string& name,
                                           const std::string& rfid_hex);
// The key of a user record payload (0 when it carries none).
std::uint32_t user_record_key(const std::vector<std::uint8_t>& payload);

class gateway_t {
public:
    struct counters_t {
        std::uint64_t programming_frames = 0; // selector-1 frames received
        std::uint64_t items = 0;              // values taken from answered pool packets
        std::uint64_t assignments = 0;        // addresses confirmed
        std::uint64_t chunks_accepted = 0;
        std::uint64_t chunks_refused = 0;
        std::uint64_t user_list_requests = 0; // requests of the user list received
        std::uint64_t readback_requests = 0;  // read-back requests of a Plim panel received
        std::uint64_t factory_commands = 0;   // factory-default commands received
    };

    // Answers one payload (selector byte included). Returns false when the payload is not
    // the gateway's (the device model answers it then). A silent device answers nothing but
    // still counts what it receives. May change `settings`: a spent
    // "silent-after" turns the device silent, a refused chunk counts down "tarn-refuse".
    // `note` receives a text for the exchange record when the payload is malformed.
    // `identifier`: the gateway's own (the MAC address of the Plim-bus frames, plim_panel.hpp).
    bool answer(const net::packet_t& request, gateway_settings_t& settings, bool& silent,
                std::vector<net::packet_t>& replies, std::string& note, std::uint32_t identifier = 0);

    // Starts writing the values file anew (stops when `path` is empty); returns "" or the error.
    std::string open_values(const std::string& path);

    counters_t counters() const { return counters_; }
    // The Plim block behind the gateway (plim_block.hpp).
    plim_block_t& plim_block() { return plim_block_; }

private:
    bool answer_assignment(const net::packet_t& request, std::vector<net::packet_t>& replies);
    bool answer_device(const net::packet_t& request, gateway_settings_t& settings, std::vector<net::packet_t>& replies,
                       std::string& note);
    // A request of the user list; false when the request is none.
    bool answer_user_list(const net::packet_t& request, gateway_settings_t& settings,
                          std::vector<net::packet_t>& replies, std::string& note);
    // A factory-default command; false when the request is none.
    bool answer_factory_default(const net::packet_t& request, const gateway_settings_t& settings,
                                std::vector<net::packet_t>& replies);
    // A read-back request of a Plim panel; false when the request is none.
    bool answer_plim_readback(const net::packet_t& request, const gateway_settings_t& settings,
                              std::vector<net::packet_t>& replies);
    void take_user_item(std::uint16_t id, const std::uint8_t* bytes, std::size_t length, gateway_settings_t& settings);
    void answer_tarn(const net::packet_t& request, gateway_settings_t& settings, std::vector<net::packet_t>& replies,
                     std::string& note);
    void write_line(const std::string& line);

    counters_t counters_;
    std::unique_ptr<std::ofstream> values_;
    // The Tarn bus device.
    std::optional<std::uint32_t> selected_; // the identifier selected, if any
    bool receiving_ = false;                // after the start of data
    std::vector<std::uint8_t> chunk_;       // the data packets of the open chunk
    tarn_panel_t tarn_panel_;               // its parameter commands
    tarn_block_t tarn_block_;               // the Tarn block, when it is the one selected
    bool block_selected_ = false;
    tarn_receivers_t tarn_receivers_;       // the receivers, when one is selected
    bool receiver_selected_ = false;
    // The user list read.
    std::size_t users_cursor_ = 0;          // the next user record to send
    // The Plim record list read.
    std::size_t plim_cursor_ = 0;           // the next list record to send
    plim_block_t plim_block_;
};

// The CRC-16/XMODEM of the bytes (polynomial 0x1021, initial value 0, no reflection).
std::uint16_t crc16_xmodem(const std::uint8_t* bytes, std::size_t count) noexcept;

} // namespace emu

#pragma once
// The programming of an Ossel gateway (node_ossel_t::program), on the worker of the gateway's
// session:
//
//   1. the question 27 80 00 (id 0x8027, no bytes): the gateway answers {39, 4, its IPv4
//      address high byte first}; when that is the node's ip_, the node is the gateway of the
//      session (another code or length byte: "Value mismatch"; nothing: "No reply")
//   2. the identifier checked against the device type (the type's hint as the error)
//   3. unless "std-prog": the pool below, sent in packets of at most 1024 bytes, then the
//      gateway's rejections turned into a warning (which ends the run here)
//   4. in a kit plant, talking to a device: the call-server database written to "plant.sql" in
//      the common configuration folder and, unless "sftp-send", posted to the gateway
//
// The pool, in order (ossel_value_ids below):
//   2 name, 15 porter-call device's bus address, 56 content kinds, 11 door-unlock device's
//   address (0xFFFFFFFF without one), 7 ring time, 8 conversation time, 71 OSD language, the
//   group-address table (selfact), 0x4022, 0x4024, 0x403D + the call programming (61 each; only
//   without a call server in the plant), 0x403E + the customised SIP names (62 each), the event
//   rules, 63 aux broadcast, the aux table; for the gateway of the session the I/O modules and
//   the Marlo users of the whole plant; the call entries and the kind-73 entries (from the
//   gateway's parent for the gateway of the session, with the entry flag; from the gateway
//   otherwise); for the gateway of the session the web users of the merge ("ac-merge" off).
//
// The gateway of the session also gets the plant backup ("plant.bak") over HTTP. A backup or
// "plant.sql" that does not arrive is reported as a programming warning of the gateway once
// its steps have run, so the run never reports a delivery that did not happen; the backup's
// warning says what failed (the post to the gateway's address and its error).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/nodes.hpp"

namespace net {
class prog_pool_t;
class programming_helper_t;
} // namespace net

namespace plant {

class node_ossel_t;
struct merge_output_t;

namespace ossel_value_ids {
inline constexpr std::uint16_t question = 0x8027;
inline constexpr std::uint16_t name = 2;
inline constexpr std::uint16_t porter_call = 15;
inline constexpr std::uint16_t content_kinds = 56;
inline constexpr std::uint16_t door_unlock = 11;
inline constexpr std::uint16_t ring_time = 7;
inline constexpr std::uint16_t conversation_time = 8;
inline constexpr std::uint16_t osd_language = 71;
inline constexpr std::uint16_t standard_open = 0x4022;
inline constexpr std::uint16_t standard_begin = 0x4024;
inline constexpr std::uint16_t call_programming = 61;
inline constexpr std::uint16_t custom_sip_name = 62;
inline constexpr std::uint16_t aux_broadcast = 63;
inline constexpr std::uint16_t aux_notification = 64;
// The answer of the gateway to the question (its rejections carry net::reply_code::unrecognized
// for a parameter and net::reply_code::error for a setting).
inline constexpr std::uint16_t address_reply = 39;
} // namespace ossel_value_ids

// The pause after the question and the wait for its reply.
inline constexpr std::uint32_t ossel_question_pause_ms = 180;
inline constexpr std::uint32_t ossel_question_wait_ms = 4096;
// The most item bytes in one packet of the gateway's pool.
inline constexpr std::uint32_t ossel_packet_bytes = 1024;

// The customised SIP names of the plant (bus address, SIP user name).
using custom_sip_names_t = std::vector<std::pair<std::uint32_t, std::wstring>>;

// The gateway's pool (rows 1 to 22 above) into `pool`; `web_users` is the merge record (empty
// when the merge did not run). Nothing is sent.
void build_ossel_pool(const node_ossel_t& gateway, net::programming_helper_t& helper, vertex_handle_t vertex,
                      bool session_gateway, const merge_output_t& web_users, net::prog_pool_t& pool);

} // namespace plant

#pragma once
// Decoding of trace records for the trace window, trace files and searches.
//
// What a packet record's bytes are depends on its selector (byte 0 of the payload, kept in
// `trace_record_t::selector`):
// - selector 0, service messages: [0x01] identification request; [0x02, le32 address]
//   identification answer; [0x07, le32 address] a device announcing itself.
// - selector 1, programming: after the selector byte a run of programming values
//   {le16 id, u8 length, payload}. Ids with a label in the parameter table are shown with it.
// - no selector, a bus command: byte 0 is the command code, looked up in one of the two
//   diagnostic command tables; the bytes after it are decoded with that command's layout
//   (`diagnostic_field_table`): fields of a given width in bits, read high bit first from
//   the bytes, so a 16-bit field is high byte first.
// - any other selector: the bytes in hex only.
// Bytes of a secret range are never shown: the hex shows "**", a field or value that covers
// one shows "**" in place of its value.
#include "link/trace_log.hpp"
#include "shell/registrations.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace net {

// One field of a payload layout: a labelled value of `bits` bits ("" for an unlabelled
// field), or, with 0 bits, a fixed text shown between the fields.
struct diagnostic_field_t {
    const wchar_t* label;
    std::uint8_t bits;
};

// The trace decoder's field table: the two command-name tables and the field list of each
// payload layout.
struct diagnostic_field_table_t {
    const diagnostic_command_t* tables[2];
    std::span<const diagnostic_field_t> fields(diagnostic_layout_e layout) const;
    // Walks table `index` (0 or 1) until the code or the end entry.
    const diagnostic_command_t& find(int index, std::uint8_t code) const;
};
const diagnostic_field_table_t& diagnostic_field_table();

// A command caption without its 0x0E / 0x0F marks and leading blanks.
std::wstring plain_caption(const wchar_t* caption);

// The trace label of a programming value id; null when the table has none.
const wchar_t* parameter_label(std::uint16_t id);

// The decoded form of one record.
struct trace_decoded_t {
    std::wstring caption; // command or message name; empty when unknown
    std::wstring fields;  // the decoded fields, ready to show
    // caption and fields in one line (the note for a note record)
    std::wstring text() const;
};

struct trace_decode_options_t {
    // The command-name table for bus commands (records without a selector): 0 or 1.
    int bus_table = 0;
};

trace_decoded_t decode_trace_record(const trace_record_t& record, const trace_decode_options_t& options = {});

// The record's bytes in hex, two capital digits per byte separated by blanks, "**" for a
// secret byte.
std::wstring trace_hex(const trace_record_t& record);
// "sent", "received" or "note".
const wchar_t* trace_direction_name(trace_direction_t direction);

// Walks the programming values of a selector-1 record: calls `visit(id, offset, length)` with
// the payload's offset in `record.bytes`. Stops at a value that does not fit; returns the
// offset where the walk stopped (the size when every byte belonged to a value). The values
// start at `from` (1: right after the selector byte).
template <class Visit>
std::size_t walk_programming_values(const std::vector<std::uint8_t>& bytes, Visit&& visit, std::size_t from = 1)
{
    std::size_t at = from;
    while (at + 3 <= bytes.size()) {
        const auto id = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        const std::size_t length = bytes[at + 2];
        if (at + 3 + length > bytes.size())
            break;
        visit(id, at + 3, length);
        at += 3 + length;
    }
    return at;
}

// The secret finder the program installs on the trace log: marks the payloads of the
// programming values that carry secrets (the plant password, values 30 and 31; a code
// user's access code, value 86; the codes of the user records 28 and 54; the MIFARE key A of
// value 90, plain or packed in value 77) in selector-1
// records, whether the values follow the selector
// byte, a session's 2-byte bus address or the 8 bytes of a Plim MAC and layer-3 address
// (the password check); and the value bytes of the Tarn-bus data commands
// that carry the plant password (FF vh vl 7F 2A / 2B / 29: codes 42, 43 and a Tarn block's 41
// on the device itself) or a badge's codes (codes 16 and 20, packed as 17, 18, 21 and 22),
// sent as bus commands on a direct bus link or relayed on selector 2. Of what devices send:
// the code bytes of the Tarn-bus announcements of badge codes (FF lo hi 7F 21/22/23 and the
// 24-bit code FF b0 b1 7D b2: direct, on selector 2, in a search's answer 00 31 or in a Plim
// node's Tarn tunnel frame, its check byte included) and of the code-carrier records on
// selector 1 (02 01 flag count code...).
void mark_programming_secrets(trace_record_t& record);
// Installs it on the process-wide log for as long as the registration lives.
[[nodiscard]] trace_registration_t install_programming_secret_finder();

} // namespace net

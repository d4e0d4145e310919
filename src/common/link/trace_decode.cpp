#include "link/trace_decode.hpp"
#include "link/wire.hpp"

#include "base/text.hpp"

#include <algorithm>

namespace net {

namespace {

using L = diagnostic_layout_e;

constexpr diagnostic_field_t default_fields[] = {{L"", 8}, {L"C", 8}};
constexpr diagnostic_field_t a_c_fields[] = {{L"A", 16}, {L"C", 8}};
constexpr diagnostic_field_t p_f_programming_fields[] = {{L"P", 8}, {L"F", 8}, {L" Programming: ", 0}, {L"C", 8}};
constexpr diagnostic_field_t p_c_fields[] = {{L"P", 8}, {L"C", 8}};
constexpr diagnostic_field_t system_01_fields[] = {{L"", 8}, {L"", 32}, {L"", 8}, {L"", 16}, {L"C", 8}};
constexpr diagnostic_field_t system_01_calls_fields[] = {{L"", 24}, {L"A", 16}, {L"", 8}, {L"C", 6}, {L"B", 2}};

struct parameter_label_t {
    std::uint16_t id;
    const wchar_t* label;
};

// Programming value ids and the labels the trace shows for them.
constexpr parameter_label_t parameter_labels[] = {
    {9, L"Gresk3 input write"},
    {24, L"Relay event list selection"},
    {25, L"Relay event data"},
    {26, L"Relay time data"},
    {57, L"Gresk3 output write"},
    {58, L"Relay/input info for Ossel"},
    {59, L"Device info for Ossel"},
    {72, L"Keyboard bind"},
    {0x4019, L"Clear relay event list"},
    {0x403A, L"Clear relay info on Ossel"},
    {0x403B, L"Clear device addr info on Ossel"},
};

// Programming values whose payload, from the given offset on, is a secret.
struct secret_value_t {
    std::uint16_t id;
    std::uint8_t from;
};
constexpr secret_value_t secret_values[] = {
    {30, 0}, // the plant password
    {31, 0}, // the plant password whose check the host asks
    {86, 4}, // a code user: 0x00, flags, le16 group, then the access code
    {90, 1}, // the MIFARE settings: sector, then key A
};
// A packed value (77): destination, le16 id, length, payload; the packed MIFARE settings carry
// key A after their sector byte.
constexpr std::uint16_t packed_value = 77;
constexpr std::uint16_t access_entry_value = 36;
constexpr std::uint16_t packed_mifare = 90;
constexpr std::size_t packed_mifare_key = 5;

constexpr std::uint8_t service_selector = 0;
constexpr std::uint8_t programming_selector = 1;
constexpr std::uint8_t tarn_selector = 2;
// The Tarn-bus data word that carries the plant password: code 42 on the device itself.
constexpr std::uint8_t tarn_device_subaddr = 127;
constexpr std::uint8_t tarn_password_code = 42;
constexpr std::uint8_t tarn_password_check_code = 43; // the password whose check the host asks
constexpr std::uint8_t tarn_block_password_code = 41; // a Tarn block's plant password
// The words of a badge's codes in a Tarn job: code 16 (first code) and 20 (second code), each
// also raised by 1 or 2 where the job packs it with the address that follows.
constexpr std::uint8_t tarn_badge_codes[] = {16, 17, 18, 20, 21, 22};
// The access words of a panel's I/O: a keypad code (71) and a badge number (82, its last
// word 83).
constexpr std::uint8_t tarn_access_codes[] = {71, 82, 83};

bool is_secret_tarn_word(std::uint8_t code)
{
    return code == tarn_password_code || code == tarn_password_check_code || code == tarn_block_password_code ||
           std::find(std::begin(tarn_badge_codes), std::end(tarn_badge_codes), code) != std::end(tarn_badge_codes) ||
           std::find(std::begin(tarn_access_codes), std::end(tarn_access_codes), code) != std::end(tarn_access_codes);
}
// What devices announce with codes in them: the parts of a badge code (FF lo hi 7F 21/22/23),
// a 24-bit code (FF b0 b1 7D b2) and the code-carrier records of selector 1 (02 01 flag
// count code...).
constexpr std::uint8_t tarn_code_part_first = 0x21;
constexpr std::uint8_t tarn_code_part_last = 0x23;
constexpr std::uint8_t tarn_code24_subaddr = 0x7D;
constexpr std::uint8_t code_record_kind = 2;
constexpr std::uint8_t code_record_subkind = 1;
constexpr std::size_t code_record_header = 4;
constexpr std::uint8_t search_answer_kind = 0x31;

// A field's value in capital hex digits, as many as its width needs (fields are at most 32 bits).
std::wstring hex_value(std::uint32_t value, unsigned bits)
{
    return format_number(value, 16, static_cast<int>((bits + 3) / 4));
}

bool any_secret(const trace_record_t& record, std::size_t offset, std::size_t length)
{
    for (std::size_t i = offset; i < offset + length; ++i)
        if (record.is_secret(i))
            return true;
    return false;
}

void append_hex_bytes(std::wstring& out, const trace_record_t& record, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty() && out.back() != L' ')
            out += L' ';
        out += record.is_secret(i) ? std::wstring(L"**") : hex_value(record.bytes[i], 8);
    }
}

std::uint32_t le32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

// A bus command: code, then the layout's fields read high bit first.
trace_decoded_t decode_bus_command(const trace_record_t& record, int table)
{
    trace_decoded_t out;
    const auto& bytes = record.bytes;
    if (bytes.empty())
        return out;
    const auto& table_ref = diagnostic_field_table();
    const auto& entry = table_ref.find(table, bytes[0]);
    out.caption = entry.caption ? plain_caption(entry.caption)
                                : L"Unknown command " + hex_value(bytes[0], 8);
    std::size_t bit = 8;
    const std::size_t total_bits = bytes.size() * 8;
    for (const auto& field : table_ref.fields(entry.layout)) {
        if (field.bits == 0) {
            out.fields += field.label;
            continue;
        }
        if (!out.fields.empty() && out.fields.back() != L' ')
            out.fields += L' ';
        if (*field.label)
            out.fields += std::wstring(field.label) + L'=';
        if (bit + field.bits > total_bits) {
            out.fields += L"--";
            bit = total_bits;
            continue;
        }
        const std::size_t first_byte = bit / 8, last_byte = (bit + field.bits - 1) / 8;
        if (any_secret(record, first_byte, last_byte - first_byte + 1)) {
            out.fields += L"**";
        } else {
            std::uint64_t value = 0;
            for (unsigned i = 0; i < field.bits; ++i) {
                const std::size_t b = bit + i;
                value = value << 1 | ((bytes[b / 8] >> (7 - b % 8)) & 1u);
            }
            out.fields += hex_value(static_cast<std::uint32_t>(value), field.bits);
        }
        bit += field.bits;
    }
    const std::size_t used = (bit + 7) / 8;
    if (used < bytes.size()) {
        out.fields += L" +";
        append_hex_bytes(out.fields, record, used, bytes.size());
    }
    return out;
}

trace_decoded_t decode_service(const trace_record_t& record)
{
    trace_decoded_t out;
    const auto& b = record.bytes;
    if (b.size() == 2 && b[1] == 0x01) {
        out.caption = L"Identification request";
    } else if (b.size() == 6 && (b[1] == 0x02 || b[1] == 0x07)) {
        out.caption = b[1] == 0x02 ? L"Identification" : L"Announcement";
        out.fields = any_secret(record, 2, 4) ? L"**" : hex_value(le32_at(b, 2), 32);
    } else {
        out.caption = L"Service";
        append_hex_bytes(out.fields, record, 1, b.size());
    }
    return out;
}

// Values 58 and 59 carry a name after fixed fields; show them as the trace labels say.
void append_value_details(std::wstring& out, const trace_record_t& record, std::uint16_t id, std::size_t at,
                          std::size_t length)
{
    const auto& b = record.bytes;
    const auto name_from = [&](std::size_t from) {
        std::string name;
        for (std::size_t i = from; i < at + length && b[i] != 0; ++i)
            name += static_cast<char>(b[i]);
        return L" \"" + from_utf8(name) + L"\"";
    };
    if (id == 58 && length >= 9) {
        out += L" owner " + hex_value(le32_at(b, at), 32) + L" number " + std::to_wstring(le32_at(b, at + 4));
        const auto flags = b[at + 8];
        out += std::wstring(L" Type: ") + ((flags & 1) ? L"Input" : L"Relay");
        out += std::wstring(L" Active: ") + ((flags & 2) ? L"active open" : L"active closed");
        out += name_from(at + 9);
    } else if (id == 59 && length >= 4) {
        out += L" address " + hex_value(le32_at(b, at), 32) + name_from(at + 4);
    } else if (length != 0) {
        out += L':';
        append_hex_bytes(out, record, at, at + length);
    }
}

trace_decoded_t decode_programming(const trace_record_t& record)
{
    trace_decoded_t out;
    out.caption = L"Programming";
    const auto end = walk_programming_values(record.bytes, [&](std::uint16_t id, std::size_t at, std::size_t length) {
        if (!out.fields.empty())
            out.fields += L"; ";
        out.fields += std::to_wstring(id);
        const wchar_t* label = parameter_label(id);
        if (!label && (id & 0x8000) && (label = parameter_label(static_cast<std::uint16_t>(id & 0x7FFF))))
            out.fields += L" read";
        if (label)
            out.fields += std::wstring(L" ") + label;
        if (any_secret(record, at, length)) {
            out.fields += L':';
            append_hex_bytes(out.fields, record, at, at + length);
        } else {
            append_value_details(out.fields, record, id, at, length);
        }
    });
    if (end < record.bytes.size()) {
        out.fields += out.fields.empty() ? L"+" : L" +";
        append_hex_bytes(out.fields, record, end, record.bytes.size());
    }
    return out;
}

} // namespace

std::span<const diagnostic_field_t> diagnostic_field_table_t::fields(diagnostic_layout_e layout) const
{
    switch (layout) {
    case L::a_c_e:
        return a_c_fields;
    case L::p_f_programming_e:
        return p_f_programming_fields;
    case L::p_c_sub_tables_e:
        return p_c_fields;
    case L::system_01_e:
        return system_01_fields;
    case L::system_01_calls_e:
        return system_01_calls_fields;
    case L::default_e:
        break;
    }
    return default_fields;
}

const diagnostic_command_t& diagnostic_field_table_t::find(int index, std::uint8_t code) const
{
    return find_diagnostic_command(tables[index == 1 ? 1 : 0], code);
}

const diagnostic_field_table_t& diagnostic_field_table()
{
    static const diagnostic_field_table_t table{{diagnostic_commands_first(), diagnostic_commands_second()}};
    return table;
}

std::wstring plain_caption(const wchar_t* caption)
{
    std::wstring text;
    for (const wchar_t* c = caption; c && *c; ++c)
        if (*c != L'\x0E' && *c != L'\x0F')
            text += *c;
    text.erase(0, text.find_first_not_of(L' '));
    return text;
}

const wchar_t* parameter_label(std::uint16_t id)
{
    for (const auto& entry : parameter_labels)
        if (entry.id == id)
            return entry.label;
    return nullptr;
}

std::wstring trace_decoded_t::text() const
{
    if (caption.empty())
        return fields;
    if (fields.empty())
        return caption;
    return caption + L"  " + fields;
}

trace_decoded_t decode_trace_record(const trace_record_t& record, const trace_decode_options_t& options)
{
    if (record.direction == trace_direction_t::note) {
        trace_decoded_t out;
        out.fields = from_utf8(record.note);
        return out;
    }
    trace_decoded_t out;
    if (!record.selector)
        out = decode_bus_command(record, options.bus_table);
    else if (*record.selector == service_selector && !record.bytes.empty())
        out = decode_service(record);
    else if (*record.selector == programming_selector && !record.bytes.empty())
        out = decode_programming(record);
    else
        out.caption = L"Selector " + std::to_wstring(*record.selector);
    if (!record.note.empty())
        out.fields += (out.fields.empty() ? L"" : L" ") + from_utf8(record.note);
    return out;
}

std::wstring trace_hex(const trace_record_t& record)
{
    std::wstring out;
    append_hex_bytes(out, record, 0, record.bytes.size());
    return out;
}

const wchar_t* trace_direction_name(trace_direction_t direction)
{
    switch (direction) {
    case trace_direction_t::sent:
        return L"sent";
    case trace_direction_t::received:
        return L"received";
    case trace_direction_t::note:
        break;
    }
    return L"note";
}

namespace {

// The code bytes of a Tarn-bus code announcement of five bytes at `at`; false when there is
// none there.
bool mark_tarn_code_message(trace_record_t& record, std::size_t at)
{
    const auto& b = record.bytes;
    if (b.size() < at + 5 || b[at] != 0xFF)
        return false;
    if (b[at + 3] == tarn_device_subaddr && b[at + 4] >= tarn_code_part_first && b[at + 4] <= tarn_code_part_last) {
        record.mark_secret(static_cast<std::uint32_t>(at + 1), 2);
        return true;
    }
    if (b[at + 3] == tarn_code24_subaddr) {
        record.mark_secret(static_cast<std::uint32_t>(at + 1), 2);
        record.mark_secret(static_cast<std::uint32_t>(at + 4), 1);
        return true;
    }
    return false;
}

// A code announcement a device sent: on a direct bus link, relayed on selector 2, in a
// search's answer (selector 0, 00 31 then the message) or through a Plim node's Tarn tunnel
// (selector 0: the node's identifier, then the 7-byte tunnel frame h m0..m4 k, whose check
// byte k would give the code's sum away).
bool mark_code_announcement(trace_record_t& record)
{
    const auto& b = record.bytes;
    if (!record.selector)
        return b.size() == 5 && mark_tarn_code_message(record, 0);
    if (*record.selector == tarn_selector)
        return b.size() == 6 && mark_tarn_code_message(record, 1);
    if (*record.selector != service_selector)
        return false;
    if (b.size() == 7 && b[1] == search_answer_kind)
        return mark_tarn_code_message(record, 2);
    if (b.size() == 12 && (b[5] & 0x0F) == 5 && mark_tarn_code_message(record, 6)) {
        record.mark_secret(11, 1);
        return true;
    }
    return false;
}

} // namespace

void mark_programming_secrets(trace_record_t& record)
{
    if (record.direction == trace_direction_t::note || record.bytes.empty())
        return;
    // A Tarn-bus data command: FF, value (2 bytes), sub-address, code; on a direct bus link
    // its FF stands where the selector would be.
    const auto& b = record.bytes;
    const std::size_t at = record.selector == tarn_selector ? 1 : 0;
    if (b.size() == at + 5 && b[at] == 0xFF && b[at + 3] == tarn_device_subaddr && is_secret_tarn_word(b[at + 4])) {
        record.mark_secret(static_cast<std::uint32_t>(at + 1), 2);
        return;
    }
    if (record.direction == trace_direction_t::received && mark_code_announcement(record))
        return;
    if (record.selector != programming_selector)
        return;
    if (record.direction == trace_direction_t::received && b.size() > 1 + code_record_header &&
        b[1] == code_record_kind && b[2] == code_record_subkind) {
        record.mark_secret(static_cast<std::uint32_t>(1 + code_record_header), b[4]);
        return;
    }
    auto mark = [&](std::uint16_t id, std::size_t at, std::size_t length) {
        for (const auto& secret : secret_values)
            if ((id & 0x7FFF) == secret.id && length > secret.from)
                record.mark_secret(static_cast<std::uint32_t>(at + secret.from),
                                   static_cast<std::uint32_t>(length - secret.from));
        if ((id & 0x7FFF) == packed_value && length > packed_mifare_key &&
            (record.bytes[at + 1] | (record.bytes[at + 2] << 8)) == packed_mifare)
            record.mark_secret(static_cast<std::uint32_t>(at + packed_mifare_key),
                               static_cast<std::uint32_t>(length - packed_mifare_key));
        // A short-code or access entry (36): flags, the number (bit 0), the name up to its 0
        // (bit 1), then the code (bit 2): "R" and a keypad code, or a badge number.
        if ((id & 0x7FFF) == access_entry_value && length > 1 && (record.bytes[at] & 0x04) != 0) {
            std::size_t code = 1 + ((record.bytes[at] & 0x01) != 0 ? 4 : 0);
            if ((record.bytes[at] & 0x02) != 0)
                while (code < length && record.bytes[at + code++] != 0) {
                }
            if (code < length)
                record.mark_secret(static_cast<std::uint32_t>(at + code), static_cast<std::uint32_t>(length - code));
        }
        // A user record: flags, then 8 bytes for each code the flags name.
        if (((id & 0x7FFF) == wire::user_add_record || (id & 0x7FFF) == wire::user_keep_record) && length > 1) {
            const std::uint8_t flags = record.bytes[at];
            const std::size_t codes = 8u * (((flags & 0x01) != 0) + ((flags & 0x02) != 0) + ((flags & 0x04) != 0));
            if (codes != 0)
                record.mark_secret(static_cast<std::uint32_t>(at + 1),
                                   static_cast<std::uint32_t>(std::min(codes, length - 1)));
        }
    };
    walk_programming_values(record.bytes, mark);
    walk_programming_values(record.bytes, mark, 3); // after a session's bus address
    walk_programming_values(record.bytes, mark, 9); // after a Plim MAC and layer-3 address
}

trace_registration_t install_programming_secret_finder()
{
    return trace_log().add_secret_finder(mark_programming_secrets);
}

} // namespace net

// "LocalEventRules.sql" of a Kelvane panel: the access codes it checks by itself (as MD5
// digests) and its event-to-relay rules, taken from the values its programming would send.
#include <algorithm>
#include <ostream>

#include "devtypes/prog_value.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/panel_sql.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "devtypes/programming_helper.hpp"
#include "shell/md5.hpp"

namespace net::panel_sql {

namespace {

constexpr std::uint16_t relay_value_id = 24;
constexpr std::uint16_t event_rule_value_id = 25;
constexpr std::uint16_t access_entry_value_id = 36;
constexpr std::size_t max_code_bytes = 16;

std::uint32_t read_u32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

std::string md5_hex(const std::string& text)
{
    std::uint8_t digest[md5_digest_size];
    md5_buffer(text.data(), text.size(), digest);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t byte : digest) {
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

// The entry's text from `start`, ended by a zero byte (or `stop`), at most 16 bytes, A-Z lowered.
std::string entry_text(const prog_value_t& value, std::size_t start, char stop)
{
    std::string text;
    for (std::size_t i = start; i < value.length() && text.size() < max_code_bytes; ++i) {
        const char c = static_cast<char>(value.data()[i]);
        if (c == '\0' || c == stop)
            break;
        text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

} // namespace

void collect_local_codes(const prog_pool_t& pool, std::vector<codes_row_t>& codes,
                         std::vector<event_rules_row_t>& event_rules)
{
    std::int32_t relay = -1;
    std::uint32_t number = 0;
    for (const auto& value : pool.values_) {
        const std::uint8_t* bytes = value.data();
        switch (value.id()) {
        case relay_value_id:
            if (value.length() > 0)
                relay = bytes[value.length() - 1];
            break;
        case event_rule_value_id:
            if (value.length() >= 9) {
                event_rules_row_t rule;
                rule.addr_group = static_cast<std::int32_t>(read_u32(bytes + 1));
                rule.addr_mask = static_cast<std::int32_t>(read_u32(bytes + 5));
                rule.rele = relay;
                rule.event = bytes[0];
                event_rules.push_back(rule);
            }
            break;
        case access_entry_value_id: {
            if (value.length() == 0)
                break;
            const std::uint8_t flags = bytes[0];
            std::size_t text_start = 1;
            if (flags & 1) {
                if (value.length() < 5)
                    break;
                number = read_u32(bytes + 1);
                text_start = 5;
            }
            const bool badge = (flags & 0x0C) == 0x0C;
            // A keypad code carries the "R" in front of its text. The panel's call entries of the
            // short form share its flags (5) but not the "R": without that test the call codes of
            // the panel's users, less their first digit, would become door codes of the panel.
            const bool keypad = (flags & 0x04) && !(flags & 0x08) && !(flags & 0x02) &&
                                text_start < value.length() && bytes[text_start] == 'R';
            if (!badge && !keypad)
                break;
            std::string input;
            if (badge) {
                input = entry_text(value, text_start, '\0');
                input.resize(std::max(input.size(), max_code_bytes), '0');
            } else {
                // The "R" written in front of every keypad code is not part of it.
                input = entry_text(value, text_start + 1, 'R');
            }
            const std::string code = md5_hex(input);
            const bool listed =
                std::any_of(codes.begin(), codes.end(), [&](const codes_row_t& row) { return row.code == code; });
            if (!listed)
                codes.emplace_back(code, badge ? 2 : 0, static_cast<std::int32_t>(number));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace net::panel_sql

namespace plant {

bool node_plate_ip_t::write_local_event_rules_sql(std::ostream& out, net::programming_helper_t& helper,
                                                  const plate_info_t::device_info_t& info, vertex_handle_t vertex)
{
    if (get_type_name() != L"plate-kelvane")
        return true;
    namespace ps = net::panel_sql;
    ps::options_t options;
    options.multishortnumber_ = info.multishortnumber;
    options.sn_ = info.sn;
    options.sqlite3_ = true;

    const plant_t& plant = helper.get_plant();
    ps::plant_data_t data(plant, *this);
    data.collect_call_key_users(vertex);

    // The panel's bus values (no on-screen display), its input/output-use and call values,
    // then the access codes and badges below it.
    net::prog_pool_t pool;
    write_ip_programming_values(helper, vertex, pool, 0);
    program_chain(helper, vertex, pool);
    add_access_codes(helper, vertex, pool);
    ps::collect_local_codes(pool, data.codes, data.event_rules);

    out << ps::delete_statement<ps::codes_row_t>(options.sqlite3_)
        << ps::delete_statement<ps::event_rules_row_t>(options.sqlite3_)
        << ps::table_t<ps::codes_row_t>(options, data.codes) << ps::table_t<ps::event_rules_row_t>(options, data.event_rules);
    return true;
}

} // namespace plant

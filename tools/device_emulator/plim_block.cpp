#include "plim_block.hpp"
#include "plim_panel.hpp"

#include <algorithm>
#include <charconv>

namespace emu {

namespace {

constexpr std::size_t item_header = 3;
constexpr std::uint16_t read_bit = 0x8000;
constexpr std::uint16_t table_start_bits = 0xC000;
constexpr std::uint16_t none_id = 1;
constexpr std::uint16_t lift_refusal_id = 45;
constexpr std::uint16_t lift_refusal_code = 73;
// Settings the block keeps, and the tables it answers in this order.
constexpr std::uint16_t ring_id = 7;
constexpr std::uint16_t conversation_id = 8;
constexpr std::uint16_t door_id = 11;
constexpr std::uint16_t aux1_id = 13;
constexpr std::uint16_t aux2_id = 14;
constexpr std::uint16_t table_ids[3] = {28, 29, 17};

std::optional<std::vector<std::uint8_t>> block_hex(std::string_view text)
{
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        if (error != std::errc() || end != text.data() + i + 2)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return out;
}

std::vector<std::string_view> block_words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r\n", at)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(" \t\r\n", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> item(std::uint16_t id, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out;
    put_le(out, id, 2);
    out.push_back(static_cast<std::uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

std::optional<std::string> plim_block_t::command(std::string_view line)
{
    const auto words = block_words(line);
    if (words.empty() || words[0] != "plim-block")
        return std::nullopt;
    const std::string_view name = words.size() > 1 ? words[1] : std::string_view();
    const std::string_view value = words.size() > 2 ? words[2] : std::string_view();
    const bool two = words.size() == 2;
    const bool three = words.size() == 3;
    const auto number = three ? plim_number(value) : std::nullopt;
    const auto on_off = [&](bool& flag) {
        if (!three || (value != "on" && value != "off"))
            return false;
        flag = value == "on";
        return true;
    };
    const auto aux = [&](aux_t& into) {
        const auto mode = words.size() == 4 ? plim_number(words[2]) : std::nullopt;
        const auto time = words.size() == 4 ? plim_number(words[3]) : std::nullopt;
        if (!mode || !time || *mode > 0xFF || *time > 0xFFFF)
            return false;
        into = aux_t{static_cast<std::uint8_t>(*mode), static_cast<std::uint16_t>(*time)};
        return true;
    };
    bool good = true;
    if (two && name == "off") {
        address_.reset();
    } else if (two && name == "stats") {
        return "ok probes " + std::to_string(probes_) + " packets " + std::to_string(packets_) + " items "
               + std::to_string(items_) + " reads " + std::to_string(reads_);
    } else if (two && plim_number(name) && *plim_number(name) <= 0xFFFF) {
        address_ = static_cast<std::uint16_t>(*plim_number(name));
    } else if (name == "legacy" && three) {
        const auto bytes = value == "off" ? std::optional<bytes_t>(bytes_t{}) : block_hex(value);
        good = bytes.has_value();
        if (good)
            legacy_ = *bytes;
    } else if (name == "lift-control") {
        good = on_off(lift_control_);
    } else if (name == "silent") {
        good = on_off(silent_);
    } else if ((name == "ring" || name == "conversation") && number && *number <= 0xFFFF) {
        (name == "ring" ? ring_ : conversation_) = static_cast<std::uint16_t>(*number);
    } else if (name == "door" && number) {
        door_ = *number;
    } else if (name == "aux1" || name == "aux2") {
        good = aux(name == "aux1" ? aux1_ : aux2_);
    } else {
        good = false;
    }
    if (!good)
        return "error: bad value for \"plim-block\": \"" + std::string(line) + "\"";
    return std::string("ok");
}

std::optional<plim_block_t::bytes_t> plim_block_t::answer_request(std::uint16_t code)
{
    if (!(code & read_bit))
        return std::nullopt;
    const std::uint16_t id = code & 0x3FFF;
    const bool start = (code & table_start_bits) == table_start_bits;
    const auto table = std::find(std::begin(table_ids), std::end(table_ids), id);
    if (start || table != std::end(table_ids)) {
        if (table == std::end(table_ids))
            return std::nullopt;
        ++reads_;
        const std::size_t n = static_cast<std::size_t>(table - std::begin(table_ids));
        if (start) {
            cursors_[n] = 0;
            return item(code, {});
        }
        if (cursors_[n] >= tables_[n].size())
            return item(none_id, {});
        return item(code, tables_[n][cursors_[n]++]);
    }
    bytes_t data;
    switch (id) {
    case ring_id:
        put_le(data, ring_, 2);
        break;
    case conversation_id:
        put_le(data, conversation_, 2);
        break;
    case aux1_id:
    case aux2_id: {
        const aux_t& aux = id == aux1_id ? aux1_ : aux2_;
        data.push_back(aux.mode);
        put_le(data, aux.time, 2);
        break;
    }
    case door_id:
        put_le(data, door_, 4);
        break;
    default:
        return std::nullopt;
    }
    ++reads_;
    return item(code, data);
}

plim_block_t::bytes_t plim_block_t::take_items(const std::uint8_t* items, std::size_t count)
{
    ++packets_;
    if (memory)
        memory(items, count);
    bytes_t reply;
    for (std::size_t at = 0; at + item_header <= count; at += item_header + items[at + 2]) {
        ++items_;
        const std::uint16_t id = le16(items + at);
        const std::uint8_t length = items[at + 2];
        const std::uint8_t* bytes = items + at + item_header;
        if (id == probe_id) {
            ++probes_;
            reply.insert(reply.end(), legacy_.begin(), legacy_.end());
            lift_pending_ = lift_control_;
            for (auto& table : tables_)
                table.clear();
            continue;
        }
        if ((id == ring_id || id == conversation_id) && length == 2)
            (id == ring_id ? ring_ : conversation_) = le16(bytes);
        else if (id == door_id && length == 4)
            door_ = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
        else if ((id == aux1_id || id == aux2_id) && length == 3)
            (id == aux1_id ? aux1_ : aux2_) = aux_t{bytes[0], le16(bytes + 1)};
        const auto table = std::find(std::begin(table_ids), std::end(table_ids), id);
        if (table != std::end(table_ids))
            tables_[table - std::begin(table_ids)].emplace_back(bytes, bytes + length);
    }
    if (lift_pending_ && !(count == item_header && le16(items) == probe_id)) {
        lift_pending_ = false;
        const bytes_t refusal = item(lift_refusal_id, {std::uint8_t(lift_refusal_code), 0});
        reply.insert(reply.end(), refusal.begin(), refusal.end());
    }
    return reply;
}

} // namespace emu

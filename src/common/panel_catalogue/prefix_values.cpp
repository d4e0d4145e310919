#include "panel_catalogue/prefix_values.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"

namespace plant {

namespace {

constexpr std::size_t prefix_text_bytes = 8;

// The text in UTF-8 in exactly `size` bytes: cut after the last byte that fits (even inside a
// character), zero-padded.
void put_fixed_utf8(net::packet_t& bytes, const std::wstring& text, std::size_t size)
{
    std::string utf8 = to_utf8(text);
    utf8.resize(size, '\0');
    bytes.append_bytes(utf8);
}

void write_prefix_table(net::prog_pool_t& pool, text_pair_list_t prefixes)
{
    std::sort(prefixes.begin(), prefixes.end());
    pool.push_back(net::prog_value_t(code_prefix_clear_id));
    for (const auto& [first, second] : prefixes) {
        net::packet_t bytes;
        put_fixed_utf8(bytes, first, prefix_text_bytes);
        put_fixed_utf8(bytes, second, prefix_text_bytes);
        pool.push_back(net::prog_value_t(code_prefix_id, bytes));
    }
}

void write_code_size(const node_root_t& root, net::prog_pool_t& pool)
{
    pool.push_back(net::make_prog_value_u8(code_size_id, static_cast<std::uint8_t>(root.size_)));
}

} // namespace

void write_prefix_fields(const node_root_t& root, net::prog_pool_t& pool)
{
    write_code_size(root, pool);
    write_prefix_table(pool, root.prefixes_);
}

void write_prefix_range_fields(const node_root_t& root, net::prog_pool_t& pool, text_pair_list_t prefixes,
                               bool with_table)
{
    write_code_size(root, pool);
    if (with_table)
        write_prefix_table(pool, std::move(prefixes));
}

text_pair_list_t select_used_prefixes(const node_root_t& root, const std::vector<short_code_t>& entries)
{
    const text_pair_list_t table = root.prefixes_;
    const std::size_t size = root.size_ < 0 ? 0 : static_cast<std::size_t>(root.size_);
    text_pair_list_t used;
    for (const short_code_t& entry : entries) {
        if (!(entry.flags & short_code_t::name_e) || entry.code.size() <= size)
            continue;
        const std::wstring prefix = entry.code.substr(0, entry.code.size() - size);
        const auto known = [&](const auto& pair) { return pair.second == prefix; };
        if (std::any_of(used.begin(), used.end(), known))
            continue;
        std::copy_if(table.begin(), table.end(), std::back_inserter(used), known);
    }
    return used;
}

void add_root_prefix_values(net::prog_pool_t& pool, const plant_t& plant)
{
    const vertex_handle_t vertex = find_root_node(plant);
    if (!vertex)
        return;
    if (const auto* root = dynamic_cast<const node_root_t*>(&plant.data(vertex)))
        write_prefix_fields(*root, pool);
}

std::wstring key_list_label(const pad_plate_key_t& key, const text_pair_list_t& used_prefixes)
{
    switch (key.key_button_func_) {
    case 1:
        for (std::size_t i = 0; i < used_prefixes.size() && i < 9; ++i)
            if (used_prefixes[i].first == key.key_button_label_)
                return std::wstring(1, static_cast<wchar_t>(i + 1));
        return std::wstring();
    case 2:
        return key.key_button_label_;
    case 3: {
        struct special_t {
            const wchar_t* code;
            wchar_t character;
        };
        static constexpr std::array<special_t, 4> specials{
            {{L"CX", wchar_t(16)}, {L"B", wchar_t(11)}, {L"D", wchar_t(10)}, {L"CL", wchar_t(127)}}};
        for (const special_t& special : specials)
            if (key.key_button_label_ == special.code)
                return std::wstring(1, special.character);
        return std::wstring();
    }
    default:
        return std::wstring();
    }
}

void write_key_list_values(net::prog_pool_t& pool, const std::vector<const pad_plate_key_t*>& keys,
                           const text_pair_list_t& used_prefixes, std::uint16_t id)
{
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const pad_plate_key_t* key = keys[index];
        if (!key || key->key_button_func_ < 0 || key->key_button_func_ > 3)
            continue;
        pool.push_back(net::make_prog_value_key(id, key_list_label(*key, used_prefixes),
                                                static_cast<std::uint16_t>(index),
                                                static_cast<std::uint8_t>(key->key_button_func_)));
    }
}

} // namespace plant

namespace net {

prog_value_t make_prog_value_key(std::uint16_t id, const std::wstring& label, std::uint16_t index,
                                 std::uint8_t function)
{
    constexpr std::size_t label_bytes = 7;
    packet_t bytes;
    std::string utf8 = to_utf8(label);
    utf8.resize(label_bytes, '\0');
    bytes.append_bytes(utf8);
    bytes << u8_t(function) << le16_t(index);
    return prog_value_t(id, bytes);
}

} // namespace net

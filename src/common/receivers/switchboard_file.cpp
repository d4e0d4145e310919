// The switchboard's user list and its file (switchboard_file.hpp).
#include "receivers/switchboard_file.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/graph_queries.hpp"
#include "devtypes/user_nodes.hpp"
#include "receivers/receiver_nodes.hpp"
#include "shell/folders.hpp"

#include <bzlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace plant {

namespace {

constexpr std::uint8_t sb_header[] = {'m', 's', 'b', '\n', 0x0F, 0x6E, 0x10, '\n'};
// The previous address of the first line: no address below it can be "the next one".
constexpr std::uint32_t sb_first_previous = 0x10000;
constexpr int sb_block_size = 2;
constexpr int sb_work_factor = 30;
constexpr const char* sb_file_name = "/sb_data.tarn";

const type_keys_t& sb_block_keys()
{
    static const type_keys_t keys{L"block_plim", L"block_tarn"};
    return keys;
}

void append_utf8_unit(std::string& out, char16_t unit)
{
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

} // namespace

std::string line_field_utf8(const std::wstring& text)
{
    std::string out;
    for (char16_t unit : to_utf16(text)) {
        if (unit == u'\t' || unit == u'\r' || unit == u'\n')
            unit = u' ';
        append_utf8_unit(out, unit);
    }
    return out;
}

void node_drassa_sb_t::collect_users(const plant_t& plant, vertex_handle_t vertex,
                                     std::vector<drassa_sb_user_t>& users) const
{
    for (const vertex_handle_t child : get_child_nodes(plant, vertex, tree_categories())) {
        if (const auto* user = dynamic_cast<const node_user_marlo_t*>(&plant.data(child))) {
            if (user->get_address() != get_address())
                users.emplace_back(user->get_address(), user->get_name());
            continue; // nothing below an apartment is listed
        }
        collect_users(plant, child, users);
    }
}

void make_drassa_sb_data(const node_drassa_sb_t& node, const plant_t& plant, vertex_handle_t vertex,
                         net::packet_t& packet)
{
    const vertex_handle_t block = find_self_or_ancestor_of_types(plant, vertex, sb_block_keys());
    if (!block)
        return;
    std::vector<drassa_sb_user_t> users;
    node.collect_users(plant, block, users);
    // Address first (unsigned), then the names unit by unit.
    std::sort(users.begin(), users.end());
    packet.append_bytes(sb_header, sizeof sb_header);
    std::uint32_t previous = sb_first_previous;
    for (const auto& [address, name] : users) {
        std::string line = line_field_utf8(name);
        if (address != previous + 1) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\t%X", static_cast<unsigned>(address & 0xFFFF));
            line += hex;
        }
        line += '\n';
        packet.append_bytes(line);
        previous = address;
    }
}

void compress_packet(net::packet_t& packet, bool compress)
{
    if (!compress)
        return;
    const std::uint32_t size = packet.size();
    std::vector<char> out(size * 5 / 4 + 128);
    unsigned length = static_cast<unsigned>(out.size());
    // bzip2 refuses a null source, even for no bytes.
    std::vector<char> in(packet.data(), packet.data() + size);
    in.push_back(0);
    const int bz = BZ2_bzBuffToBuffCompress(out.data(), &length, in.data(), size, sb_block_size, 0, sb_work_factor);
    if (bz != BZ_OK)
        throw doc::document_exception_simple_t(translate(L"Compression failed"));
    const std::wstring line = L"Compressed buffer size = " + std::to_wstring(length);
    debug_trace(line.c_str());
    packet.renew();
    packet.append_bytes(out.data(), length);
}

void export_drassa_sb_data(const node_drassa_sb_t& node, const plant_t& plant, std::uint32_t vertex_id)
{
    const std::wstring folder =
        vfs::choose_folder(translate(L"Select the SD or another folder to place the file"), std::wstring());
    if (folder.empty())
        return;
    const std::wstring path = folder + from_utf8(sb_file_name);
    try {
        net::packet_t packet(128);
        if (const vertex_handle_t vertex = plant.find_vertex(vertex_id))
            make_drassa_sb_data(node, plant, vertex, packet);
        compress_packet(packet, true);
        std::ofstream file(to_utf8(path), std::ios::out | std::ios::binary | std::ios::trunc);
        if (file)
            file.write(reinterpret_cast<const char*>(packet.data()), packet.size());
        if (!file || !file.flush())
            throw doc::document_exception_simple_t((format_t(translate(L"Cannot write file %1")) % path).str());
    } catch (const doc::document_exception_simple_t& error) {
        msg_box_t(mb_ok_e | mb_error_e) << from_utf8(error.what());
    }
}

} // namespace plant

#include "panel_catalogue/text_translation.hpp"

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/graph_queries.hpp"
#include "core/nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "panels/translation_node.hpp"
#include "programming/tarn_transfer.hpp"

namespace plant {

namespace {

constexpr std::uint8_t line_index_code = 84;
constexpr std::uint8_t text_code = 77;
constexpr std::uint16_t line_list_header = 0x4000 + 78;
constexpr std::uint16_t line_value = 78;
constexpr std::uint16_t display_wrapper = 77;
constexpr std::uint8_t display_wrapper_kind = 6;
constexpr std::size_t max_line_bytes = 23;

// Panels whose display module takes the translation.
const type_keys_t& display_panel_types()
{
    static const type_keys_t keys{L"plate-modra-a",    L"plate-modra-av",    L"plate-modip-a", L"plate-modip-av",
                                  L"plate-kelvane",    L"plate-modzefra-a",  L"plate-modzefra-av",
                                  L"plate-gsm",        L"plate-pavrov",      L"plate-pavroa",
                                  L"plate-pavrov-plus"};
    return keys;
}

} // namespace

const node_translation_t* find_text_translation(const plant_t& plant, vertex_handle_t start)
{
    const category_mask_t translations = make_mask({fastel_transl_e});
    std::size_t steps = 0;
    for (vertex_handle_t vertex = start; vertex && steps <= plant.num_vertices();
         vertex = find_parent_node(plant, vertex, tree_categories()), ++steps) {
        const vertex_list_t found = get_child_nodes(plant, vertex, translations);
        if (!found.empty())
            if (auto* translation = dynamic_cast<const node_translation_t*>(&plant.data(found.front())))
                return translation;
    }
    return nullptr;
}

void add_text_words(net::tarn_programming_data_t& job, std::uint8_t code, std::string text)
{
    if (text.size() % 2 == 0)
        text += ' ';
    text += '\0';
    for (std::size_t at = 0; at < text.size(); at += 2)
        job.add_parameter(code, static_cast<std::uint16_t>((static_cast<std::uint8_t>(text[at]) << 8) |
                                                            static_cast<std::uint8_t>(text[at + 1])));
}

void program_text_translation(const plant_t& plant, vertex_handle_t start, net::tarn_programming_data_t& job)
{
    const node_translation_t* translation = find_text_translation(plant, start);
    if (!translation)
        return;
    for (std::size_t i = 0; i < translation->translation_.size(); ++i) {
        job.add_parameter(line_index_code, static_cast<std::uint16_t>(i));
        add_text_words(job, text_code, to_utf8(translation->translation_[i]));
    }
}

net::prog_value_t wrap_for_display(const net::prog_value_t& value)
{
    net::packet_t inner;
    inner.push_back(display_wrapper_kind);
    net::prog_pool_t::append_item(inner, value);
    return net::prog_value_t(display_wrapper, inner);
}

void program_text_translation_pool(const plant_t& plant, vertex_handle_t start, net::prog_pool_t& pool)
{
    const node_translation_t* translation = find_text_translation(plant, start);
    if (!translation)
        return;
    const bool to_display = find_ancestor_by_type(plant, start, display_panel_types()) != nullptr;
    auto add = [&](const net::prog_value_t& value) {
        pool.push_back(to_display ? wrap_for_display(value) : value);
    };
    add(net::prog_value_t(line_list_header));
    for (std::size_t i = 0; i < translation->translation_.size(); ++i) {
        std::string bytes(1, static_cast<char>(i));
        bytes += to_utf8_truncated(translation->translation_[i], max_line_bytes);
        add(net::prog_value_t(line_value, bytes.data(), bytes.size()));
    }
}

} // namespace plant

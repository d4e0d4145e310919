#include "panel_catalogue/duplicate_check.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/field_binding.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "shell/encryption.hpp"

namespace plant {

namespace {

constexpr int duplicate_root_key_length = 12;

} // namespace

void walk_duplicate_check(const plant_t& plant, vertex_handle_t scope,
                          const std::function<void(vertex_handle_t)>& visit)
{
    if (scope)
        for_each_child(plant, scope, visit);
    else
        for_each_vertex(plant, visit);
}

std::wstring duplicate_check_t::operator()(const std::wstring& text) const
{
    if (text.empty() || !plant_ || !getter_)
        return std::wstring();
    const std::wstring wanted = stdext::to_upper_ascii(text);
    vertex_handle_t holder = nullptr;
    walk_duplicate_check(*plant_, scope_, [&](vertex_handle_t vertex) {
        if (holder || vertex == vertex_)
            return;
        const vertex_data_t& data = plant_->data(vertex);
        const std::optional<std::wstring> held = getter_(data);
        if (held && doc::is_linked_to_root(*plant_, vertex, &data) && stdext::to_upper_ascii(*held) == wanted)
            holder = vertex;
    });
    if (!holder)
        return std::wstring();
    return doc::duplicate_value_error(text, *plant_, holder);
}

duplicate_check_t make_ip_duplicate_check(const plant_t& plant, vertex_handle_t edited,
                                          std::function<std::wstring(const node_plate_ip_t& panel)> text)
{
    if (!text)
        text = [](const node_plate_ip_t& panel) { return panel.format_address(); };
    return duplicate_check_t{&plant, edited, nullptr, duplicate_getter<node_plate_ip_t>(std::move(text))};
}

std::wstring root_text_validator_t::operator()(const std::wstring& text) const
{
    std::wstring error = chars_(text);
    if (error.empty())
        error = duplicate_(text);
    return error;
}

root_text_validator_t make_root_key_validator(const plant_t& plant, vertex_handle_t root)
{
    return root_text_validator_t{
        doc::char_validator_t{{duplicate_root_key_length, duplicate_root_key_length}, doc::char_hex_e},
        duplicate_check_t{&plant, root, nullptr,
                          duplicate_getter<node_root_t>([](const node_root_t& node) {
                              return node.keya_.empty() ? std::wstring() : vfs::decrypt_text(node.keya_);
                          })}};
}

bool text_check_binding_t::commit(const std::wstring& text) const
{
    const std::wstring error = validator_ ? validator_(text) : std::wstring();
    if (!error.empty()) {
        doc::details::report_refused_value(caption_, error);
        return false;
    }
    if (target_)
        *target_ = text;
    return true;
}

vertex_handle_t find_master_ip_panel(const plant_t& plant)
{
    vertex_handle_t master = nullptr;
    for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const vertex_data_t& data = plant.data(vertex);
        const auto* panel = dynamic_cast<const node_plate_ip_t*>(&data);
        if (panel && panel->master_ != 0 && doc::is_linked_to_root(plant, vertex, &data))
            master = vertex;
    });
    return master;
}

} // namespace plant

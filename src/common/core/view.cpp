#include "core/view.hpp"

#include <cstdint>
#include <cstdio>

#include "base/text.hpp"
#include "core/plant.hpp"

namespace doc {

// ---- view_t ----------------------------------------------------------------------------------

view_t::~view_t() = default;
std::wstring view_t::get_name() const { return translate(L"Unnamed"); }
std::wstring view_t::get_icon() const { return std::wstring(); }
void view_t::activate(void*) {}
void view_t::refresh(const touched_list_t&) {}
void view_t::notify(int) {}
void view_t::set_status_targets(void*, void*) {}

caption_sink_t::~caption_sink_t() = default;
gui::widget_factory_t* caption_sink_t::get_widget_factory() { return nullptr; }

view_selector_t::~view_selector_t() = default;

view_services_t& view_services()
{
    static view_services_t services;
    return services;
}

typeinfo_record_t::~typeinfo_record_t() = default;

// ---- log texts -------------------------------------------------------------------------------

namespace {

std::string hex_of(vertex_handle_t vertex)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%jx", static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(vertex)));
    return buffer;
}

} // namespace

std::string describe_vertex(const plant::plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex)
        return "null" + hex_of(vertex);
    if (!plant.contains(vertex))
        return "unexisting" + hex_of(vertex);
    const plant::vertex_data_t& data = plant.data(vertex);
    std::string text;
    const std::wstring name = data.get_name();
    if (!name.empty()) {
        text = to_utf8(name);
        text += "(";
    } else {
        text = "(<";
        text += plant::category_name(data.category());
        text += "> degree <";
        text += std::to_string(plant.get_degree(vertex));
        text += "> ";
    }
    text += std::to_string(plant.get_vertex_id(vertex));
    text += "-0x";
    text += hex_of(vertex);
    text += ")";
    return text;
}

std::string edge_color_name(int color)
{
    switch (color) {
    case 0:
        return "green";
    case 1:
        return "red";
    case 2:
        return "blue";
    default:
        return std::to_string(color);
    }
}

std::string describe_edge(const plant::plant_t& plant, vertex_handle_t u, vertex_handle_t v,
                          const plant::edge_info_t& info)
{
    std::string text = describe_vertex(plant, u);
    text += " - ";
    text += describe_vertex(plant, v);
    text += " (";
    text += edge_color_name(info.color);
    text += " ";
    text += std::to_string(info.extra);
    text += ")";
    return text;
}

} // namespace doc

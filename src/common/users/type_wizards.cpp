#include "users/type_wizards.hpp"

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"

namespace gui {

namespace {

// How many a camera's own self-activation pad admits.
constexpr std::uint32_t camera_selfact_degree = 16;

template <class Page>
doc::build_wizard_t* make_type_page()
{
    return new Page();
}

struct type_wizard_entry_t {
    const wchar_t* key;
    doc::build_wizard_t* (*make)();
};

constexpr type_wizard_entry_t type_wizard_table[] = {
    {doc::typeinfo::badge_user, &make_type_page<badge_page_t>},
    {doc::typeinfo::gsm_user_code, &make_type_page<badge_page_t>},
    {doc::typeinfo::gsm_user_plate, &make_type_page<gsm_user_plate_page_t>},
    {doc::typeinfo::gsm_user_telephone, &make_type_page<gsm_user_telephone_page_t>},
    {doc::typeinfo::pilka_multi_user, &make_type_page<pilka_multi_user_page_t>},
    {doc::typeinfo::camera, &make_type_page<dialog_camera_wizard_t>},
    {doc::typeinfo::badge_group, &make_type_page<badge_group_page_t>},
    {doc::typeinfo::camerasel, &make_type_page<camerasel_page_t>},
    {doc::typeinfo::camerasel01, &make_type_page<camerasel01_page_t>},
};

} // namespace

void dialog_camera_wizard_t::after_link(doc::document_t& document, void* parent, void* vertex)
{
    plant::plant_t& plant = document.plant_;
    if (!vertex || !plant.contains(vertex) || doc::vertex_type_key(&plant.data(vertex)) != doc::typeinfo::camera)
        return;
    if (!plant.find_pad(parent, plant::user_group_e)) {
        plant::vertex_handle_t pad =
            document.add_vertex(boost::make_shared<plant::pad_t>(plant::selfact_e, camera_selfact_degree));
        document.add_edge(vertex, pad, 0, plant::own_pad_color_e, nullptr);
        wizard_services().connect_to_ancestor(document, parent, vertex, plant::make_mask({plant::selfact_e}));
        return;
    }
    plant::vertex_handle_t supply = plant::find_parent_node(plant, parent, plant::tree_categories());
    if (!supply)
        return;
    plant::vertex_handle_t video_in = plant.find_pad(supply, plant::video_in_e);
    if (!video_in)
        return;
    // The pad's edge to its owner counts too.
    if (plant.get_degree(video_in) >= static_cast<std::size_t>(plant.data(video_in).degree()) + 1)
        doc::throw_document_exception(translate(L"Cannot find a video input on power supply"));
    document.add_edge(video_in, vertex, 0, plant::side_link_color_e, nullptr);
}

doc::build_wizard_t* make_user_type_wizard(const std::wstring& key)
{
    for (const type_wizard_entry_t& entry : type_wizard_table)
        if (key == entry.key)
            return entry.make();
    return nullptr;
}

} // namespace gui

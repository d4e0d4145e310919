#pragma once
// A plate class made of the shared page parts (plate rows, ring and call times, LED colour and
// a tone aspect), hung in the pages test plant, with its page opened on the headless factory.
// The plant type comes from the document's title; the panel's type key can be set freely.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "devtypes/aspect_chain.hpp"
#include "devtypes/property_page.hpp"
#include "pages_fixture.hpp"

namespace plate_rows_test {

// A tone aspect with the Zefra rows: four tones, the feedback type and the call ring; the
// feedback-type flag follows the panel's key.
class zefra_like_tones_t : public plant::aspect_plate_base_t {
public:
    class properties_t : public plant::plate_tones_properties_t {
    public:
        properties_t() : plant::plate_tones_properties_t(false, false) {}
        void add_aspect_controls(gui::container_t& container, doc::document_t&)
        {
            add_controls(container, plant::zefra_tone_rows);
        }
        void show_aspect(zefra_like_tones_t& aspect, plant::node_physical_t& node, doc::document_t& document,
                         plant::vertex_handle_t vertex)
        {
            transfer_for_panel(doc::show_direction_t{}, aspect.tunes_, node, document, vertex, true, full_call_rings);
        }
        void apply_aspect(zefra_like_tones_t& aspect, plant::node_physical_t& node, doc::document_t& document,
                          plant::vertex_handle_t vertex)
        {
            transfer_for_panel(doc::apply_direction_t{}, aspect.tunes_, node, document, vertex, true, full_call_rings);
        }
    };
    friend bool operator==(const zefra_like_tones_t& a, const zefra_like_tones_t& b) { return a.tunes_ == b.tunes_; }
    std::uint32_t tunes_ = 0;
};

template <class Tones>
using rows_chain_t =
    plant::node_inherit_t<Tones, plant::aspect_led_color_t, plant::aspect_ring_call_times_t, plant::node_plate_t>;

template <class Tones>
class rows_panel_t : public plant::node_clonable_t<rows_panel_t<Tones>, rows_chain_t<Tones>> {
public:
    using base_t = plant::node_clonable_t<rows_panel_t<Tones>, rows_chain_t<Tones>>;
    rows_panel_t(std::wstring name, doc::device_type_info_t* type) : base_t(std::move(name), type, L"") {}
    rows_panel_t(const rows_panel_t&) = default;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override
    {
        return new plant::property_node_t<rows_panel_t>(parent, this);
    }
    friend bool operator==(const rows_panel_t& a, const rows_panel_t& b)
    {
        return static_cast<const plant::node_plate_t&>(a) == static_cast<const plant::node_plate_t&>(b) &&
               a.chain_equal(b);
    }
};

using gsm_rows_panel_t = rows_panel_t<plant::aspect_plate_modular_gsm_tones_t>;
using zefra_rows_panel_t = rows_panel_t<zefra_like_tones_t>;

// A device type known by its key alone (the modules a page looks for below the panel).
template <const wchar_t* KEY>
struct keyed_child_type_t : doc::device_type_info_t {
    std::wstring get_type_key() const override { return KEY; }
    static doc::device_type_info_t* instance()
    {
        static keyed_child_type_t type;
        return &type;
    }
};
inline constexpr wchar_t push_buttons_key[] = L"plate-mod-bf";

inline constexpr wchar_t tarn_title[] = L"Single plate Tarn plant";
inline constexpr wchar_t gsm_title[] = L"GSM block Plant";

template <class Panel>
struct page_fixture_t {
    explicit page_fixture_t(const std::wstring& title = gsm_title, const std::wstring& key = L"")
    {
        fx.document.title_ = title;
        auto data = boost::make_shared<Panel>(L"Panel", pages_test::type_of<pages_test::panel_type_t>());
        data->add_attach_category(plant::plimplate_e);
        if (!key.empty())
            data->type_name_ = key;
        panel = fx.plant().add_vertex(data);
        fx.plant().add_edge(fx.plates_pad, panel, 0, plant::attach_color_e);
    }

    Panel& node() { return dynamic_cast<Panel&>(fx.plant().data(panel)); }

    // A push-button module hung on a pad of the panel.
    void hang_push_buttons()
    {
        plant::vertex_handle_t pad = fx.pad(panel, plant::module_bf_e, 1);
        auto child = boost::make_shared<plant::node_named_t>(L"Module",
                                                             keyed_child_type_t<push_buttons_key>::instance());
        plant::vertex_handle_t vertex = fx.plant().add_vertex(child);
        fx.plant().add_edge(pad, vertex, 0, plant::attach_color_e);
    }

    gui::headless::window_t& open()
    {
        page.reset(node().create_property_dialog(frame));
        page->show(fx.document, panel);
        return *frame.children().back();
    }

    std::size_t undo_steps() { return fx.document.get_undo_list().size(); }
    std::vector<std::wstring> messages() const { return pages_test::message_texts(env); }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    pages_test::plant_fixture_t fx;
    plant::vertex_handle_t panel = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace plate_rows_test

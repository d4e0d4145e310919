#pragma once
// Device types, a document and a small plant for the tests of the build wizards, the
// drop handlers and the property and template pages. The types are registered under keys
// of their own ("test-pages-..."); the document offers all of them but "test-pages-absent".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/headless_factory.hpp"

namespace pages_test {

inline constexpr wchar_t door_key[] = L"test-pages-door";
inline constexpr wchar_t single_key[] = L"test-pages-single";
inline constexpr wchar_t plain_key[] = L"test-pages-plain";
inline constexpr wchar_t kit_key[] = L"test-pages-kit";
inline constexpr wchar_t refused_key[] = L"test-pages-refused";
inline constexpr wchar_t panel_key[] = L"test-pages-panel";
inline constexpr wchar_t absent_key[] = L"test-pages-absent";
inline constexpr wchar_t root_key[] = L"test-pages-root";

// What create_node makes.
enum class make_e {
    device_e,  // one physical device (Plim kind, 6 hex digits as identifier)
    kit_e,     // a device with a built-in part hung on its own category-16 pad
    refused_e, // adds a device, then refuses with a document error
    panel_e,   // an entrance panel (node_plate_t) that may hang on category 32
    root_e,    // a plain named node (the parent of the tests)
};

template <const wchar_t* KEY, const wchar_t* MODEL, make_e MAKE, class Wizard = doc::build_wizard_t>
class type_t : public doc::type_helper_plim_t<type_t<KEY, MODEL, MAKE, Wizard>, KEY, Wizard> {
public:
    using base_t = doc::type_helper_plim_t<type_t<KEY, MODEL, MAKE, Wizard>, KEY, Wizard>;

    type_t() : base_t(descriptor()) {}

    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", MODEL, L"", L"", 0};
        return record;
    }

    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        switch (MAKE) {
        case make_e::root_e:
            return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
        case make_e::panel_e: {
            auto panel = boost::make_shared<plant::node_plate_t>(init.name, this, init.identifier);
            panel->add_attach_category(plant::plimplate_e);
            panel->add_attach_category(plant::video_in_e);
            return document.add_vertex(panel);
        }
        default:
            break;
        }
        auto device = boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier);
        device->add_attach_category(plant::plimplate_e);
        plant::vertex_handle_t vertex = document.add_vertex(device);
        if (MAKE == make_e::kit_e) {
            plant::vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimaccessories_e, 1));
            document.add_edge(vertex, pad, 0, plant::own_pad_color_e);
            plant::vertex_handle_t part =
                document.add_vertex(boost::make_shared<plant::node_named_t>(L"Built-in part", nullptr));
            document.add_edge(pad, part, 0, plant::attach_color_e);
        }
        if (MAKE == make_e::refused_e)
            doc::throw_document_exception(L"This device cannot be made here");
        return vertex;
    }
};

inline constexpr wchar_t door_model[] = L"Door unit";
inline constexpr wchar_t single_model[] = L"Single unit";
inline constexpr wchar_t plain_model[] = L"Plain unit";
inline constexpr wchar_t kit_model[] = L"Kit 2000";
inline constexpr wchar_t refused_model[] = L"Refused unit";
inline constexpr wchar_t panel_model[] = L"Test panel";
inline constexpr wchar_t absent_model[] = L"Absent unit";
inline constexpr wchar_t root_model[] = L"Test root";

using door_wizard_t = gui::dialog_description_value_t<door_key, 3>;
using single_wizard_t = gui::dialog_description_value_t<single_key, 1>;
using panel_wizard_t = gui::dialog_plate_wizard_t<panel_key, 3>;

using door_type_t = type_t<door_key, door_model, make_e::device_e, door_wizard_t>;
using single_type_t = type_t<single_key, single_model, make_e::device_e, single_wizard_t>;
using plain_type_t = type_t<plain_key, plain_model, make_e::device_e>;
using kit_type_t = type_t<kit_key, kit_model, make_e::kit_e>;
using refused_type_t = type_t<refused_key, refused_model, make_e::refused_e>;
using panel_type_t = type_t<panel_key, panel_model, make_e::panel_e, panel_wizard_t>;
using absent_type_t = type_t<absent_key, absent_model, make_e::device_e>;
using root_type_t = type_t<root_key, root_model, make_e::root_e>;

inline doc::device_type_registrar_t register_door{door_key, &door_type_t::create_instance};
inline doc::device_type_registrar_t register_single{single_key, &single_type_t::create_instance};
inline doc::device_type_registrar_t register_plain{plain_key, &plain_type_t::create_instance};
inline doc::device_type_registrar_t register_kit{kit_key, &kit_type_t::create_instance};
inline doc::device_type_registrar_t register_refused{refused_key, &refused_type_t::create_instance};
inline doc::device_type_registrar_t register_panel{panel_key, &panel_type_t::create_instance};
inline doc::device_type_registrar_t register_absent{absent_key, &absent_type_t::create_instance};
inline doc::device_type_registrar_t register_root{root_key, &root_type_t::create_instance};

template <class T>
doc::device_type_info_t* type_of() { return T::create_instance(); }

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t table[] = {
            {root_key, 0, false},  {door_key, 1, false},    {single_key, 1, false}, {plain_key, 1, false},
            {kit_key, 1, false},   {refused_key, 1, false}, {panel_key, 1, false},  {nullptr, 0, false}};
        return table;
    }

    std::wstring title_ = L"Pages test plant";
};

// A document with a root node ("Root") owning a category-3 pad of the given degree,
// laid out directly in the plant (no commands, nothing to undo).
struct plant_fixture_t {
    explicit plant_fixture_t(std::uint32_t plates = 8)
    {
        root = plant().add_vertex(boost::make_shared<plant::node_named_t>(L"Root", type_of<root_type_t>()));
        plates_pad = pad(root, plant::plimplate_e, plates);
    }

    plant::plant_t& plant() { return document.plant_; }

    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }

    // A device of the type laid out directly; hung on the pad when one is given.
    plant::vertex_handle_t device(doc::device_type_info_t* type, const std::wstring& name,
                                  const std::wstring& identifier, plant::vertex_handle_t on_pad)
    {
        auto data = boost::make_shared<plant::node_physical_t>(name, type, identifier);
        data->add_attach_category(plant::plimplate_e);
        plant::vertex_handle_t v = plant().add_vertex(data);
        if (on_pad)
            plant().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }

    // The nodes hung under the root's category-3 pad, in order.
    std::vector<plant::vertex_handle_t> plates() const
    {
        return plant::get_child_nodes(document.plant_, root, plant::make_mask({plant::plimplate_e}));
    }
    std::vector<std::wstring> plate_names() const
    {
        std::vector<std::wstring> names;
        for (auto v : plates())
            names.push_back(document.plant_.data(v).get_name());
        return names;
    }
    // Closes the open transaction as the devices view does after a drop.
    void commit() { document.end_transaction(document, true, true); }

    document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t plates_pad = nullptr;
};

// The texts of the message boxes the environment recorded.
inline std::vector<std::wstring> message_texts(const gui::headless::environment_t& env)
{
    std::vector<std::wstring> texts;
    for (const auto& m : env.messages())
        texts.push_back(m.text);
    return texts;
}

} // namespace pages_test

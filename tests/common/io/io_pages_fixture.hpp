#pragma once
// A Plim plant with inputs, relays, relay events and I/O modules, for the tests of their
// pages. Laid out directly in the document (no commands, nothing to undo); the nodes take
// test types known by key only, so the pages see the keys they test for.
//
//   root "Plant"
//     Block (block_plim)
//       Panel A (0x010200; pads: children, 59 holding J2)
//         In 1 (digitalinput), Keypad (codeinput, "1111"), Badge (rfid-input), Badge 2,
//         Far input (also on the input event of Panel B), Relay 1 (relay),
//         Door status (relay_doorstatus), Out (plate-mod-relay, role 19), G2 (gresk2relay, 7)
//       Panel B (0x020100; pads: children, 59 free)
//         Far relay (relay) -> Far event (input event; pad 28 holds Far input)
//       TSN08 (0x100, pad 58) -> J1 (module-ojw16e, "100"; own pad 59 free)
//       J2 (on Panel A's pad 59), J3 (its own pad 59 holds Cam)
//       Can (plate-na-can) -> Can relay (relay, time 0)
//       Gresk3 (plimgresk3, "00AB01")
//     Card (badge user, manual code 1234)
//   unlinked: Loose card (manual code 5678), Spare (module-ojw16e, "777")
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "io/install.hpp"
#include "support/headless_rows.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"

namespace io_pages_test {

using plant::vertex_handle_t;

inline constexpr wchar_t block_key[] = L"block_plim";
inline constexpr wchar_t panel_key[] = L"plate_plim";
inline constexpr wchar_t digital_key[] = L"digitalinput";
inline constexpr wchar_t code_key[] = L"codeinput";
inline constexpr wchar_t badge_key[] = L"rfid-input";
inline constexpr wchar_t relay_key[] = L"relay";
inline constexpr wchar_t door_status_key[] = L"relay_doorstatus";
inline constexpr wchar_t output_key[] = L"plate-mod-relay";
inline constexpr wchar_t gresk2_key[] = L"gresk2relay";
inline constexpr wchar_t event_key[] = L"relayevent";
inline constexpr wchar_t tsn08_key[] = L"module-tsn08";
inline constexpr wchar_t jw16e_key[] = L"module-ojw16e";
inline constexpr wchar_t can_key[] = L"plate-na-can";
inline constexpr wchar_t gresk3_key[] = L"plimgresk3";
inline constexpr wchar_t user_key[] = L"badge";
inline constexpr wchar_t camera_key[] = L"camera";

// The jw16e modules' type: their identifiers are accepted as they are (the type's own
// check is the device types' matter).
struct jw16e_type_t : test::keyed_type_t<jw16e_key> {
    bool is_valid_identifier(const std::wstring&, const doc::document_t*) const override { return true; }
    static doc::device_type_info_t* instance()
    {
        static jw16e_type_t type;
        return &type;
    }
};

// A Plim plant document, with or without an Ossel call server in its table, under a title.
class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t plim[] = {
            {L"devroot", 0, false}, {L"block_plim", 1, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t ossel[] = {
            {L"devroot", 0, false}, {L"block_ossel", 1, false}, {L"block_plim", 1, false}, {nullptr, 0, false}};
        return ossel_ ? ossel : plim;
    }
    bool ossel_ = false;
    std::wstring title_ = L"Plim plant";
};

struct fixture_t {
    fixture_t()
    {
        doc::install_page_services();
        plant::install_io();

        root = graph().add_vertex(boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Plant")));
        tree = pad(root, plant::tarnplant_e, 64);
        block = add(physical<block_key>(L"Block", 0), tree);
        block_pad = pad(block, plant::tarnsubline_e, 64);

        panel_a = add(physical<panel_key>(L"Panel A", 0x010200), block_pad);
        vertex_handle_t a_pad = pad(panel_a, plant::tarnsubline_e, 64);
        vertex_handle_t a_59 = pad(panel_a, plant::plate_jw16e_e, 1);
        in1 = add(input<plant::node_input_t, digital_key>(L"In 1", 1), a_pad);
        keypad = add(input<plant::node_input_code_t, code_key>(L"Keypad", 2), a_pad);
        node<plant::node_input_code_t>(keypad).code_ = L"1111";
        badge = add(input<plant::node_input_rfid_t, badge_key>(L"Badge", 3), a_pad);
        badge2 = add(input<plant::node_input_rfid_t, badge_key>(L"Badge 2", 4), a_pad);
        node<plant::node_input_rfid_t>(badge2).code_ = plant::encrypt_code(L"a1b2c3d4");
        far_input = add(input<plant::node_input_t, digital_key>(L"Far input", 5), a_pad);
        relay1 = add(relay<relay_key>(L"Relay 1", 6), a_pad);
        door_status = add(relay<door_status_key>(L"Door status", 7), a_pad);
        output = add(boost::make_shared<plant::node_relay2_t>(L"Out", test::keyed_type<output_key>(), 19), a_pad);
        gresk2 = add(boost::make_shared<plant::node_relay2_t>(L"G2", test::keyed_type<gresk2_key>(), 7), a_pad);

        panel_b = add(physical<panel_key>(L"Panel B", 0x020100), block_pad);
        vertex_handle_t b_pad = pad(panel_b, plant::tarnsubline_e, 64);
        pad(panel_b, plant::plate_jw16e_e, 1);
        far_relay = add(relay<relay_key>(L"Far relay", 8), b_pad);
        far_event = add(boost::make_shared<plant::node_relay_event_input_t>(L"Far event",
                                                                            test::keyed_type<event_key>(), 34),
                        graph().find_pad(far_relay, plant::plimevent_e));
        graph().add_edge(pad(far_event, plant::plimevent_target_e, 1), far_input, 0, plant::attach_color_e);

        tsn08 = add(module<plant::node_module_tsn08_t, tsn08_key>(L"TSN08", L"00AB02"), block_pad);
        node<plant::node_module_tsn08_t>(tsn08).address_ = 0x100;
        j1 = add(jw16e(L"J1", L"100"), pad(tsn08, plant::access_ctrl_jw16e_e, 4));
        j2 = add(jw16e(L"J2", L"101"), block_pad);
        graph().add_edge(a_59, j2, 0, plant::attach_color_e);
        j3 = add(jw16e(L"J3", L"102"), block_pad);
        add(physical<camera_key>(L"Cam", 0), graph().find_pad(j3, plant::plate_jw16e_e));
        can = add(physical<can_key>(L"Can", 0x0300), block_pad);
        can_relay = add(relay<relay_key>(L"Can relay", 9), pad(can, plant::tarnsubline_e, 8));
        node<plant::node_relay_t>(can_relay).time_ = 0;
        gresk3 = add(module<plant::node_gresk3plim_t, gresk3_key>(L"Gresk3", L"00AB01"), block_pad);

        card = add(badge_user(L"Card", L"1234"), tree);
        loose_card = graph().add_vertex(badge_user(L"Loose card", L"5678"));
        spare = graph().add_vertex(jw16e(L"Spare", L"777"));
    }

    plant::plant_t& graph() { return document.plant_; }

    template <class Data>
    vertex_handle_t add(boost::shared_ptr<Data> data, vertex_handle_t on_pad)
    {
        vertex_handle_t v = graph().add_vertex(data);
        if (on_pad)
            graph().add_edge(on_pad, v, 0, plant::attach_color_e);
        // Relays come with their event pad, jw16e modules with their plate and reader pads.
        if constexpr (std::is_same_v<Data, plant::node_relay_t>)
            pad(v, plant::plimevent_e, 10);
        if constexpr (std::is_same_v<Data, plant::node_module_jw16e_t>) {
            pad(v, plant::plate_jw16e_e, 1);
            pad(v, static_cast<plant::category_t>(24), 64);
        }
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    template <const wchar_t* KEY>
    boost::shared_ptr<plant::node_physical_t> physical(const std::wstring& name, std::uint32_t address)
    {
        auto node = boost::make_shared<plant::node_physical_t>(name, test::keyed_type<KEY>(), L"");
        node->address_ = address;
        return node;
    }
    template <class Node, const wchar_t* KEY>
    boost::shared_ptr<Node> input(const std::wstring& text, std::uint32_t number)
    {
        auto node = boost::make_shared<Node>(text, test::keyed_type<KEY>());
        node->input_ = number;
        return node;
    }
    template <const wchar_t* KEY>
    boost::shared_ptr<plant::node_relay_t> relay(const std::wstring& text, std::uint32_t number)
    {
        auto node = boost::make_shared<plant::node_relay_t>(text, test::keyed_type<KEY>());
        node->address_ = number;
        return node;
    }
    template <class Node, const wchar_t* KEY>
    boost::shared_ptr<Node> module(const std::wstring& name, const std::wstring& identifier)
    {
        return boost::make_shared<Node>(name, test::keyed_type<KEY>(), identifier);
    }
    // A jw16e module with its own pads 59 and 24.
    boost::shared_ptr<plant::node_module_jw16e_t> jw16e(const std::wstring& name, const std::wstring& identifier)
    {
        auto node = boost::make_shared<plant::node_module_jw16e_t>(name, jw16e_type_t::instance());
        node->identifier_ = identifier;
        return node;
    }
    boost::shared_ptr<plant::node_badge_user_t> badge_user(const std::wstring& name, const std::wstring& manual)
    {
        auto node = boost::make_shared<plant::node_badge_user_t>(name, test::keyed_type<user_key>(), L"");
        node->exchange_manual_code(plant::encrypt_code(manual));
        return node;
    }

    template <class Node>
    Node& node(vertex_handle_t vertex)
    {
        return dynamic_cast<Node&>(graph().data(vertex));
    }

    // The page of the vertex's node, shown in the frame; the panel it fills.
    gui::headless::window_t& open(vertex_handle_t vertex)
    {
        page.reset(static_cast<plant::node_t&>(graph().data(vertex)).create_property_dialog(frame));
        if (!page)
            throw std::logic_error("no page");
        page->show(document, vertex);
        return *frame.children().back();
    }

    static gui::headless::fake_combo_t& combo_beside(gui::headless::window_t& panel, const std::wstring& caption)
    {
        return test::combo_beside(panel, caption);
    }

    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    test::restore_t<plant::node_services_t> saved_services{plant::node_services()};
    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    document_t document;
    std::unique_ptr<doc::property_page_t> page;

    vertex_handle_t root = nullptr, tree = nullptr, block = nullptr, block_pad = nullptr;
    vertex_handle_t panel_a = nullptr, in1 = nullptr, keypad = nullptr, badge = nullptr, badge2 = nullptr;
    vertex_handle_t far_input = nullptr, relay1 = nullptr, door_status = nullptr, output = nullptr, gresk2 = nullptr;
    vertex_handle_t panel_b = nullptr, far_relay = nullptr, far_event = nullptr;
    vertex_handle_t tsn08 = nullptr, j1 = nullptr, j2 = nullptr, j3 = nullptr, can = nullptr, can_relay = nullptr;
    vertex_handle_t gresk3 = nullptr, card = nullptr, loose_card = nullptr, spare = nullptr;
};

} // namespace io_pages_test

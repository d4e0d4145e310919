#pragma once
// A plant with receivers of every class with a page, for the tests of the receiver pages,
// menus and link commands. Laid out directly in the document (no commands, nothing to undo);
// the nodes take the types the layers register, "block_ossel" and "server_sip" are known by
// key only.
//
//   root "Plant"
//     Block (block_tarn)
//       Flat 1 (user_marlo)  -> Vosk (vosk, 0x0105), Kestro A (halvex_7_tarn, master),
//                               Kestro B (halvex_7_tarn)
//       Flat 2 (user_marlo), Porter (porter-tarn), Panel A (plate-modra-a, 0x0201)
//       Distributor (nuvelmulti) -> Ulx (ulx), Labels (ulw)
//     Outside (user_marlo) -> Loose (yr301, 0x0023456), Jqa (jqa), Simple (yr300)
//     Lone (user_marlo), Panel B (plate-pavrov, 0x0301), Wifi (vosk_wifi), Kamb (new_zaum-bas)
//       Porter -> Board (drassa-sb)
//     Oqf (oqf-wze, 0x0140), Spare (nuvel), unlinked: Detached (nuvelmono, "A0012345")
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "blocks/block_nodes.hpp"
#include "common/base/trace_capture.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_pages.hpp"
#include "support/headless_rows.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace receiver_pages_test {

using plant::vertex_handle_t;

inline constexpr wchar_t ossel_key[] = L"block_ossel";
inline constexpr wchar_t server_key[] = L"server_sip";

// The entrance panels a latch may name come with a later layer: test types stand in for
// the two the plant uses, declaring latch_panel as their family does.
template <const wchar_t* KEY>
class panel_type_t : public doc::type_helper_t<panel_type_t<KEY>, KEY> {
public:
    panel_type_t() : doc::type_helper_t<panel_type_t<KEY>, KEY>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"platea.ico", KEY, L"", L"", 0};
        return record;
    }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(doc::kind_tarn_e); }
};
inline constexpr wchar_t modra_a_key[] = L"plate-modra-a";
inline constexpr wchar_t pavrov_key[] = L"plate-pavrov";
inline doc::device_type_registrar_t register_modra_a{modra_a_key, &panel_type_t<modra_a_key>::create_instance, {doc::capability_e::latch_panel}};
inline doc::device_type_registrar_t register_pavrov{pavrov_key, &panel_type_t<pavrov_key>::create_instance, {doc::capability_e::latch_panel}};

inline doc::device_type_info_t* registered(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

enum class table_e { tarn, plim, ossel };

// A document offering the types of a Tarn plant, of a plant with Plim blocks, or of an
// Ossel plant.
class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Receiver pages test plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t tarn[] = {
            {L"devroot", 0, false}, {L"block_tarn", 1, false}, {L"user_marlo", 1, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t plim[] = {{L"devroot", 0, false},
                                                      {L"block_plim", 1, false},
                                                      {L"block_tarn", 1, false},
                                                      {L"user_marlo", 1, false},
                                                      {nullptr, 0, false}};
        static const doc::device_type_ref_t ossel[] = {{L"devroot", 0, false},   {L"block_ossel", 1, false},
                                                       {L"block_plim", 1, false}, {L"block_tarn", 1, false},
                                                       {L"user_marlo", 1, false}, {nullptr, 0, false}};
        return table_ == table_e::tarn ? tarn : table_ == table_e::plim ? plim : ossel;
    }
    table_e table_ = table_e::tarn;
};

struct fixture_t {
    fixture_t()
    {
        doc::install_page_services();
        program::install_program_up_to<"receivers">();

        auto root_node = boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Plant"));
        root = graph().add_vertex(root_node);
        tree = pad(root, plant::tarnplant_e, 64);

        block = add(boost::make_shared<plant::node_blocktarn_t>(L"Block", registered(L"block_tarn"), L""), tree);
        block_pad = pad(block, plant::tarnsubline_e, 64);
        flat1 = unit(L"Flat 1", L"user_marlo", block_pad);
        vosk = receiver<plant::node_receiver_intercom_t>(L"Vosk", L"vosk", 0x0105, pad(flat1, plant::tarnintercom_e, 16));
        kestro_a = receiver<plant::node_receiver_halvex_fenn_t>(L"Kestro A", L"halvex_7_tarn", 0x0106,
                                                                graph().find_pad(flat1, plant::tarnintercom_e));
        node<plant::node_receiver_halvex_fenn_t>(kestro_a).master_ = 1;
        kestro_b = receiver<plant::node_receiver_halvex_fenn_t>(L"Kestro B", L"halvex_7_tarn", 0x0107,
                                                                graph().find_pad(flat1, plant::tarnintercom_e));
        flat2 = unit(L"Flat 2", L"user_marlo", block_pad);
        porter = unit(L"Porter", L"porter-tarn", block_pad);
        panel_a = panel(L"Panel A", L"plate-modra-a", 0x0201, block_pad);
        distributor = add(boost::make_shared<plant::node_nuvel_t>(L"Distributor", registered(L"nuvelmulti"), L""),
                          block_pad);
        vertex_handle_t distributor_pad = pad(distributor, plant::tarnsubline_e, 64);
        ulx = receiver<plant::node_receiver_intercom_t>(L"Ulx", L"ulx", 0x0110, distributor_pad);
        labels = receiver<plant::node_receiver_interc_labels_t>(L"Labels", L"ulw", 0x0111, distributor_pad);

        outside = unit(L"Outside", L"user_marlo", tree);
        vertex_handle_t outside_pad = pad(outside, plant::tarnintercom_e, 16);
        loose = receiver<plant::node_receiver_callprog_t>(L"Loose", L"yr301", 0x023456, outside_pad);
        jqa = receiver<plant::node_receiver_ct_t>(L"Jqa", L"jqa", 0x0120, outside_pad, 1);
        simple = receiver<plant::node_receiver_simple_t>(L"Simple", L"yr300", 0x0121, outside_pad, 0);
        lone = unit(L"Lone", L"user_marlo", tree);
        panel_b = panel(L"Panel B", L"plate-pavrov", 0x0301, tree);
        wifi = receiver<plant::node_receiver_vosk_wifi_t>(L"Wifi", L"vosk_wifi", 0x0130, tree);
        kamb = receiver<plant::node_receiver_callprog_t>(L"Kamb", L"new_zaum-bas", 0x0131, tree);
        board = add(boost::make_shared<plant::node_drassa_sb_t>(L"Board", registered(L"drassa-sb"), L""),
                    pad(porter, plant::porters_tarn_e, 2));
        auto oqf_node = boost::make_shared<plant::node_oqf_wze_t>(L"Oqf", registered(L"oqf-wze"), L"");
        oqf_node->address_ = 0x0140;
        oqf_node->door_open_time_ = 2;
        oqf = add(oqf_node, tree);
        spare = add(boost::make_shared<plant::node_nuvel_t>(L"Spare", registered(L"nuvel"), L""), tree);
        detached = graph().add_vertex(
            boost::make_shared<plant::node_nuvel_t>(L"Detached", registered(L"nuvelmono"), L"A0012345"));
        settle();
    }

    // Every device as programmed (edited flags cleared), so that a test sees what it flags.
    void settle()
    {
        plant::for_each_vertex(graph(), [&](vertex_handle_t v) {
            if (auto* physical = dynamic_cast<plant::node_physical_t*>(&graph().data(v)))
                physical->edited_ = false;
        });
    }

    plant::plant_t& graph() { return document.plant_; }

    template <class Data>
    vertex_handle_t add(boost::shared_ptr<Data> data, vertex_handle_t on_pad)
    {
        vertex_handle_t v = graph().add_vertex(data);
        if (on_pad)
            graph().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    vertex_handle_t unit(const std::wstring& name, const std::wstring& key, vertex_handle_t on_pad)
    {
        return add(boost::make_shared<plant::node_user_marlo_t>(name, registered(key)), on_pad);
    }
    vertex_handle_t panel(const std::wstring& name, const std::wstring& key, std::uint32_t address,
                          vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_plate_t>(name, registered(key), L"");
        node->address_ = address;
        return add(node, on_pad);
    }
    // A receiver with its calls pad (of that degree; none for 0) and its forward pad.
    template <class Node>
    vertex_handle_t receiver(const std::wstring& name, const std::wstring& key, std::uint32_t address,
                             vertex_handle_t on_pad, std::uint32_t calls = 2)
    {
        auto node = boost::make_shared<Node>(name, registered(key), L"");
        node->address_ = address;
        vertex_handle_t v = add(node, on_pad);
        if (calls)
            pad(v, plant::calls_e, calls);
        if (calls != 0)
            pad(v, plant::callprog_e, 1);
        return v;
    }
    // A "server_sip" node on the root: the plant has a linked call server.
    vertex_handle_t add_server()
    {
        return add(boost::make_shared<plant::node_named_t>(L"Server", test::keyed_type<server_key>()), tree);
    }
    // An Ossel block on the root with a Tarn block holding a unit and a receiver.
    void add_ossel_area()
    {
        ossel = add(boost::make_shared<plant::node_physical_t>(L"Ossel", test::keyed_type<ossel_key>(), L""), tree);
        vertex_handle_t ossel_pad = pad(ossel, plant::tarnsubline_e, 16);
        inner_block =
            add(boost::make_shared<plant::node_blocktarn_t>(L"Inner", registered(L"block_tarn"), L""), ossel_pad);
        vertex_handle_t inner_pad = pad(inner_block, plant::tarnsubline_e, 16);
        inner_unit = unit(L"Inner unit", L"user_marlo", inner_pad);
        inner_receiver = receiver<plant::node_receiver_callprog_t>(L"Inner receiver", L"yr301", 0x0401, inner_pad);
        settle();
    }
    // A Plim block on the root with a unit and a receiver directly inside.
    void add_plim_area()
    {
        plim = add(boost::make_shared<plant::node_blockplim_t>(L"Plim", registered(L"block_plim"), L""), tree);
        vertex_handle_t plim_pad = pad(plim, plant::tarnsubline_e, 16);
        plim_unit = unit(L"Plim unit", L"user_marlo", plim_pad);
        plim_receiver = receiver<plant::node_receiver_callprog_t>(L"Plim receiver", L"yr301", 0x0501, plim_pad);
        settle();
    }
    // Links the receiver's pad to the target (as a page would, without a command).
    void link(vertex_handle_t receiver_vertex, plant::category_t category, vertex_handle_t target)
    {
        graph().add_edge(graph().find_pad(receiver_vertex, category), target, 0, plant::attach_color_e);
    }
    std::vector<vertex_handle_t> links(vertex_handle_t receiver_vertex, plant::category_t category)
    {
        return plant::pad_links_t(graph(), receiver_vertex, category).vertices_;
    }

    template <class Node>
    Node& node(vertex_handle_t vertex)
    {
        return dynamic_cast<Node&>(graph().data(vertex));
    }
    bool edited(vertex_handle_t vertex) { return node<plant::node_physical_t>(vertex).edited_; }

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
    vertex_handle_t flat1 = nullptr, vosk = nullptr, kestro_a = nullptr, kestro_b = nullptr;
    vertex_handle_t flat2 = nullptr, porter = nullptr, panel_a = nullptr, distributor = nullptr;
    vertex_handle_t ulx = nullptr, labels = nullptr;
    vertex_handle_t outside = nullptr, loose = nullptr, jqa = nullptr, simple = nullptr, lone = nullptr;
    vertex_handle_t panel_b = nullptr, wifi = nullptr, kamb = nullptr, spare = nullptr, detached = nullptr;
    vertex_handle_t board = nullptr, oqf = nullptr;
    vertex_handle_t plim = nullptr, plim_unit = nullptr, plim_receiver = nullptr;
    vertex_handle_t ossel = nullptr, inner_block = nullptr, inner_unit = nullptr, inner_receiver = nullptr;
};

} // namespace receiver_pages_test

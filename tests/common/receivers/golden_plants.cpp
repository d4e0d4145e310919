// The golden plants and plant helpers of the receivers layer (see receivers_fixture.hpp).
#include "common/receivers/receivers_fixture.hpp"

#include "addressing/allocation.hpp"
#include "blocks/block_nodes.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/graph_queries.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "receivers/receiver_nodes.hpp"

namespace receivers_test {

std::vector<std::pair<int, std::uint32_t>> own_pads(const plant::plant_t& plant, vertex_handle_t node)
{
    std::vector<std::pair<int, std::uint32_t>> pads;
    for (auto [it, end] = plant.incident_edges(node); it != end; ++it)
        if (plant.edge_color(*it) == plant::own_pad_color_e) {
            const plant::vertex_data_t& pad = plant.data(plant.far_end(*it));
            pads.emplace_back(pad.category(), pad.degree());
        }
    return pads;
}

vertex_handle_t add_under(doc::document_t& document, const std::wstring& key, vertex_handle_t parent,
                          const std::wstring& name)
{
    doc::device_type_info_t& t = type(key);
    std::unique_ptr<doc::dragndrop_handler_t> handler(t.make_dragndrop_handler(document));
    if (!handler || handler->accepts(parent) == 0)
        return nullptr;
    std::unique_ptr<doc::build_wizard_t> plain(new doc::build_wizard_t());
    std::unique_ptr<doc::build_wizard_t> own(t.make_build_wizard());
    // The type's own link steps (Nuvel pads, intercom numbers) without its dialog.
    struct steps_t : doc::build_wizard_t {
        doc::build_wizard_t* own;
        void before_link(doc::document_t& d, void* p, void* v) override { own->before_link(d, p, v); }
        void after_link(doc::document_t& d, void* p, void* v) override { own->after_link(d, p, v); }
    } steps;
    steps.own = own ? own.get() : plain.get();
    handler->build_plain(steps, document, parent);
    vertex_handle_t made = nullptr;
    plant::for_each_vertex(document.plant_, [&](vertex_handle_t v) {
        if (plant::get_type_key(document.plant_, v) == key)
            made = v;
    });
    if (made && !name.empty())
        dynamic_cast<plant::node_named_t&>(document.plant_.data(made)).name_ = name;
    return made;
}

tarn_plant_t make_tarn_plant(bool plim)
{
    tarn_plant_t p;
    p.document = plim ? std::unique_ptr<doc::document_t>(doc::document_plim_mb_t::create(false))
                      : std::unique_ptr<doc::document_t>(doc::document_tarn_t::create(false));
    p.document->set_new_document(true);
    doc::document_t& d = *p.document;
    // The drop handlers of the offered types, as the devices palette registers them (the porter
    // wizard builds its switchboards with the document's "drassa-sb" handler).
    for (const doc::device_type_ref_t* t = d.get_device_types(); t && t->key; ++t) {
        doc::device_type_factory_t factory = nullptr;
        if (!doc::find_device_type(t->key, factory) || !factory)
            continue;
        if (std::unique_ptr<doc::dragndrop_handler_t> handler{factory()->make_dragndrop_handler(d)})
            d.add_typeinfo(t->key, std::make_shared<doc::dragndrop_record_t>(std::move(handler)));
    }
    p.root = plant::find_root_node(d.plant_);
    vertex_handle_t top = p.root;
    if (plim)
        top = add_under(d, L"block_plim", p.root, L"Block Zefra");
    p.block = add_under(d, L"block_tarn", top, L"Block Tarn");
    p.users = add_under(d, L"users", p.block, L"Users");
    for (const wchar_t* name : {L"Flat 1", L"Flat 2"})
        p.units.push_back(add_under(d, L"user_marlo", p.users, name));
    return p;
}

std::unique_ptr<doc::document_t> golden_plant(bool plim, const std::wstring& path)
{
    tarn_plant_t p = make_tarn_plant(plim);
    doc::document_t& d = *p.document;
    d.file_ = path;
    const vertex_handle_t flat1 = p.units[0];
    const vertex_handle_t flat2 = p.units[1];

    auto& yr301 = node_at<plant::node_receiver_callprog_t>(d, add_under(d, L"yr301", flat1, L"Hall"));
    yr301.latch_enabled_ = true;
    yr301.address_latch_ = 0x0201;
    yr301.party_mode_ = true;
    yr301.identifier_ = L"60ABCDEF";
    add_under(d, L"ro300", flat1, L"Phone");
    add_under(d, L"jqa", flat1, L"Transfer");
    auto& vosk = node_at<plant::node_receiver_intercom_t>(d, add_under(d, L"vosk", flat1, L"Kitchen \u00E8"));
    vosk.intercom_ = 2;
    auto& ulw = node_at<plant::node_receiver_interc_labels_t>(d, add_under(d, L"ulw", flat2, L"Labels"));
    ulw.send_names_ = true;
    ulw.intercom_ = 3;
    auto& halvex = node_at<plant::node_receiver_halvex_fenn_t>(d, add_under(d, L"halvex_7_tarn", flat2, L"Master"));
    halvex.ip_ = L"192.0.2.7";
    halvex.intercom_ = 1;
    add_under(d, L"halvex_7_tarn", flat2, L"Slave");
    auto& wifi = node_at<plant::node_receiver_vosk_wifi_t>(d, add_under(d, L"vosk_wifi", flat2, L"Wi-Fi \U0001F4F1"));
    wifi.ip_ = L"fe80::1";
    wifi.intercom_ = 4;

    const vertex_handle_t porter = add_under(d, L"porter-tarn", p.users, L"Porter Tarn");
    add_under(d, L"drassa-sb", porter, L"Drassa SB");
    add_under(d, L"drassa-sb", porter, L"Drassa SB 1");
    const vertex_handle_t multi = add_under(d, L"nuvelmulti", p.block, L"Distributor");
    const vertex_handle_t mono = add_under(d, L"nuvelmono", flat1, L"Single");
    add_under(d, L"vb300", mono, L"Below single");
    add_under(d, L"nuvel", flat2, L"Selector");
    (void)multi;
    auto& oqf = node_at<plant::node_oqf_wze_t>(d, add_under(d, L"oqf-wze", flat1, L"Entrance"));
    oqf.door_open_time_ = 7;
    oqf.intercom_enabled_ = true;
    // Every device gets its bus address, as the drops of the devices view give them.
    plant::addresses::allocate_addresses(d, plant::tree_walk_categories_t(plant::tree_categories()), p.root);
    d.end_transaction(d, true, false);
    return std::move(p.document);
}

} // namespace receivers_test

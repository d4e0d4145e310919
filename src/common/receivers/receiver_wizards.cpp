#include "receivers/receiver_wizards.hpp"

#include <type_traits>

#include <boost/make_shared.hpp>

#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/wizard_proposals.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "receivers/receiver_nodes.hpp"
#include "receivers/receiver_queries.hpp"

namespace plant {

// ---- pads -------------------------------------------------------------------------------------

vertex_handle_t add_node_pad(doc::document_t& document, vertex_handle_t node, category_t category,
                             std::uint32_t degree)
{
    const vertex_handle_t pad = document.add_vertex(boost::make_shared<pad_t>(category, degree));
    document.add_edge(node, pad, 0, own_pad_color_e);
    return pad;
}

vertex_handle_t add_calls_pad(doc::document_t& document, vertex_handle_t node, std::uint32_t degree)
{
    return add_node_pad(document, node, calls_e, degree);
}

vertex_handle_t add_node_with_pads(doc::document_t& document, boost::shared_ptr<node_named_t> node,
                                   std::initializer_list<std::pair<category_t, std::uint32_t>> pads)
{
    const vertex_handle_t vertex = document.add_vertex(std::move(node));
    for (const auto& [category, degree] : pads)
        add_node_pad(document, vertex, category, degree);
    return vertex;
}

namespace {

template <class Node>
boost::shared_ptr<Node> with_categories(boost::shared_ptr<Node> node, std::initializer_list<category_t> categories)
{
    for (category_t category : categories)
        node->add_attach_category(category);
    return node;
}

} // namespace

// ---- creation ---------------------------------------------------------------------------------

doc::dragndrop_handler_t* make_receiver_drop_handler(doc::document_t& document, doc::device_type_info_t* type)
{
    return new doc::dragndrop_handler_add_t(&document, type, make_mask({tarnreceiver_e, tarnintercom_e}));
}

template <class Node>
vertex_handle_t create_receiver_node(doc::document_t& document, doc::device_type_info_t* type,
                                     const doc::node_init_t& init)
{
    auto node = with_categories(boost::make_shared<Node>(init.name, type, init.identifier),
                                {tarnreceiver_e, tarnintercom_e, inclusion_e});
    if constexpr (std::is_same_v<Node, node_receiver_halvex_fenn_t>) {
        // The node is not in the plant yet: it never finds itself.
        if (type && type->get_type_key() == L"halvex_7_tarn" && !has_linked_master_halvex(document))
            node->master_ = 1;
    }
    const vertex_handle_t vertex = document.add_vertex(node);
    std::uint32_t calls = 2;
    if constexpr (std::is_same_v<Node, node_receiver_ct_t>)
        calls = 1;
    else if constexpr (std::is_same_v<Node, node_receiver_simple_t>)
        calls = 0;
    add_calls_pad(document, vertex, calls);
    add_node_pad(document, vertex, callprog_e, 1);
    return vertex;
}

template vertex_handle_t create_receiver_node<node_receiver_simple_t>(doc::document_t&, doc::device_type_info_t*,
                                                                      const doc::node_init_t&);
template vertex_handle_t create_receiver_node<node_receiver_ct_t>(doc::document_t&, doc::device_type_info_t*,
                                                                  const doc::node_init_t&);
template vertex_handle_t create_receiver_node<node_receiver_callprog_t>(doc::document_t&, doc::device_type_info_t*,
                                                                        const doc::node_init_t&);
template vertex_handle_t create_receiver_node<node_receiver_intercom_t>(doc::document_t&, doc::device_type_info_t*,
                                                                        const doc::node_init_t&);
template vertex_handle_t create_receiver_node<node_receiver_interc_labels_t>(doc::document_t&,
                                                                             doc::device_type_info_t*,
                                                                             const doc::node_init_t&);
template vertex_handle_t create_receiver_node<node_receiver_halvex_fenn_t>(doc::document_t&, doc::device_type_info_t*,
                                                                           const doc::node_init_t&);
template vertex_handle_t create_receiver_node<node_receiver_vosk_wifi_t>(doc::document_t&, doc::device_type_info_t*,
                                                                         const doc::node_init_t&);

vertex_handle_t create_nuvel_node(doc::document_t& document, doc::device_type_info_t* type,
                                  const doc::node_init_t& init)
{
    const std::wstring key = type ? type->get_type_key() : std::wstring();
    auto node = boost::make_shared<node_nuvel_t>(init.name, type, init.identifier);
    if (key == doc::typeinfo::nuvelmono_tarn)
        return add_node_with_pads(document, with_categories(node, {tarnreceiver_e, inclusion_e}), {{tarnintercom_e, 30}});
    if (key == doc::typeinfo::nuvelmulti_tarn)
        return add_node_with_pads(document, with_categories(node, {tarnupline_e, inclusion_e, tarnsubline_e}),
                                  {{tarnsubline_e, 64}});
    // "nuvel": its pad comes after the link (dialog_nuvel_wizard_t).
    return add_node_with_pads(document,
                              with_categories(node, {tarnreceiver_e, inclusion_e, tarnupline_e, tarnsubline_e}), {});
}

vertex_handle_t create_drassa_sb_node(doc::document_t& document, doc::device_type_info_t* type,
                                      const doc::node_init_t& init)
{
    auto node = boost::make_shared<node_drassa_sb_t>(init.name, type, init.identifier);
    const vertex_handle_t vertex = document.add_vertex(node);
    with_categories(node, {porter_tarn_e, inclusion_e});
    return vertex;
}

vertex_handle_t create_porter_tarn_node(doc::document_t& document, doc::device_type_info_t* type,
                                        const doc::node_init_t& init)
{
    auto node = boost::make_shared<node_user_marlo_t>(init.name, type);
    const vertex_handle_t vertex = document.add_vertex(node);
    with_categories(node, {porters_tarn_e, calls_e, user_group_e, user_visible_e, badge_reader_e, address_alloc_e});
    add_node_pad(document, vertex, porter_tarn_e, 2);
    add_node_pad(document, vertex, badge_group_e, 16);
    return vertex;
}

vertex_handle_t create_oqf_wze_node(doc::document_t& document, doc::device_type_info_t* type,
                                    const doc::node_init_t& init)
{
    auto node = with_categories(boost::make_shared<node_oqf_wze_t>(init.name, type, init.identifier),
                                {tarnreceiver_e, tarnintercom_e, inclusion_e});
    node->door_open_time_ = 2;
    node->intercom_enabled_ = false;
    return add_node_with_pads(document, node, {{tarnintercom_e, 30}});
}

// ---- intercom numbering -------------------------------------------------------------------------

namespace {

void collect_intercom_numbers(const plant_t& plant, vertex_handle_t node, std::set<std::uint32_t>& used)
{
    // Depth first; another distributor is skipped with everything below it, an intercom
    // receiver counts and is not entered.
    for (vertex_handle_t child : get_child_nodes(plant, node, tree_categories())) {
        const vertex_data_t& data = plant.data(child);
        if (dynamic_cast<const node_nuvel_t*>(&data))
            continue;
        if (const auto* receiver = dynamic_cast<const node_receiver_intercom_t*>(&data))
            used.insert(receiver->intercom_);
        else
            collect_intercom_numbers(plant, child, used);
    }
}

} // namespace

std::set<std::uint32_t> collect_used_intercom_numbers(const plant_t& plant, vertex_handle_t start, bool& found)
{
    std::set<std::uint32_t> used;
    const vertex_handle_t distributor =
        find_self_or_ancestor_of_types(plant, start, {doc::typeinfo::nuvelmono_tarn, doc::typeinfo::nuvelmulti_tarn});
    found = distributor != nullptr;
    if (distributor)
        collect_intercom_numbers(plant, distributor, used);
    return used;
}

std::uint32_t find_free_block(const std::set<std::uint32_t>& used, std::uint32_t first, std::uint32_t size)
{
    std::uint32_t start = first;
    for (;;) {
        std::uint32_t n = 0;
        while (n < size && !used.count(start + n))
            ++n;
        if (n == size)
            return start;
        start += n + 1;
    }
}

} // namespace plant

namespace gui {

// ---- receiver pages -----------------------------------------------------------------------------

dialog_receiver_description_t::dialog_receiver_description_t(doc::device_type_info_t* type, int max_count)
    : dialog_description_value_base_t(type, max_count)
{
}

doc::node_init_t& dialog_receiver_description_t::proposal()
{
    static doc::node_init_t record;
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

std::wstring& dialog_receiver_description_t::last_key()
{
    static std::wstring key;
    static const bool kept = doc::keep_per_plant(key);
    (void)kept;
    return key;
}

doc::node_init_t& dialog_receiver_description_t::node_init()
{
    doc::node_init_t& record = proposal();
    const std::wstring key = device_type_ ? device_type_->get_type_key() : std::wstring();
    if (key != last_key()) {
        last_key() = key;
        record.name = device_type_ ? device_type_->get_display_name() : std::wstring();
    }
    return record;
}

void dialog_receiver_description_t::advance_description() {}

void dialog_receiver_intercom_t::before_link(doc::document_t& document, void* parent, void* vertex)
{
    bool found = false;
    const std::set<std::uint32_t> used = plant::collect_used_intercom_numbers(document.plant_, parent, found);
    if (!found)
        return;
    const std::uint32_t number = plant::find_free_block(used, 0, 1);
    if (number < 10)
        plant::update_intercom(document, vertex, number);
}

} // namespace gui

namespace doc {

void dialog_nuvel_wizard_t::after_link(document_t& document, build_vertex_t parent, build_vertex_t vertex)
{
    if (dynamic_cast<const plant::node_user_marlo_t*>(&document.plant_.data(parent)))
        plant::add_node_pad(document, vertex, plant::tarnintercom_e, 30);
    else
        plant::add_node_pad(document, vertex, plant::tarnsubline_e, 64);
}

} // namespace doc

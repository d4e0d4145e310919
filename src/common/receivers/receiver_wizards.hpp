#pragma once
// Creation of the receivers layer's nodes: what each type's create_node builds, where a drop is
// accepted, and the creation wizards.
//
//   type                 attach categories (in order)           own pads {category, degree}
//   receiver models      8 13 15                                {4, 2 | 1 ct | 0 simple} {5, 1}
//   "oqf-wze"            8 13 15                                {13, 30}; door open time 2
//   "drassa-sb"          43 15 (after the node is added)        none
//   "porter-tarn"        44 4 16 39 24 14 (after it is added)   {43, 2} {23, 16}  (a Marlo user node)
//   "nuvel"              8 15 7 6                               none; after the link {13, 30} under a
//                                                               Marlo user, else {6, 64}
//   "nuvelmono"          8 15                                   {13, 30}
//   "nuvelmulti"         7 15 6                                 {6, 64}
//
//   drop masks: receivers and "oqf-wze" {8, 13}; "drassa-sb" {43}; "porter-tarn" {44};
//   "nuvel" {6, 7, 8}; "nuvelmono" {8}; "nuvelmulti" {6, 7}.
//
// A new "halvex_7_tarn" is the master when the plant holds no master linked to the root.
// Wizards: the receiver description page (at most 30; one proposal shared by every model,
// reset to the model's display name when the model changes, never advanced), the intercom
// page (the same, numbering the new receiver below a single- or multi-user Nuvel), the
// "oqf-wze" page (4), the "drassa-sb" page (2), the porter wizard (a porter station, then 1
// or 2 switchboards below it, sharing the "drassa-sb" proposal) and the Nuvel wizard.
#include <cstdint>
#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "devtypes/buildwizards.hpp"
#include "receivers/receiver_types.hpp"

namespace doc {
class dragndrop_handler_t;
} // namespace doc

namespace plant {

class node_named_t;

// Adds the node through the document, then one own pad {category, degree} per entry (colour-2
// edges, no strategy). Attach categories go on the node before it is added.
vertex_handle_t add_node_with_pads(doc::document_t& document, boost::shared_ptr<node_named_t> node,
                                   std::initializer_list<std::pair<category_t, std::uint32_t>> pads);
// Adds an own pad {category, degree} to a node already in the plant; returns the pad.
vertex_handle_t add_node_pad(doc::document_t& document, vertex_handle_t node, category_t category,
                             std::uint32_t degree);
// The receiver's own {calls_e, degree} pad.
vertex_handle_t add_calls_pad(doc::document_t& document, vertex_handle_t node, std::uint32_t degree);

// The drop handler of the receiver models and the "oqf-wze" device: {tarnreceiver_e,
// tarnintercom_e}.
doc::dragndrop_handler_t* make_receiver_drop_handler(doc::document_t& document, doc::device_type_info_t* type);

// create_node of the types (see the table above). A receiver: the node of class Node with its
// attach categories, the master rule for "halvex_7_tarn", the node added, then its own pads.
template <class Node>
vertex_handle_t create_receiver_node(doc::document_t& document, doc::device_type_info_t* type,
                                     const doc::node_init_t& init);
// "nuvel", "nuvelmono" and "nuvelmulti", told by the type's key.
vertex_handle_t create_nuvel_node(doc::document_t& document, doc::device_type_info_t* type,
                                  const doc::node_init_t& init);
vertex_handle_t create_drassa_sb_node(doc::document_t& document, doc::device_type_info_t* type,
                                      const doc::node_init_t& init);
// The porter station: a Marlo user node named from the record, without identifier.
vertex_handle_t create_porter_tarn_node(doc::document_t& document, doc::device_type_info_t* type,
                                        const doc::node_init_t& init);
vertex_handle_t create_oqf_wze_node(doc::document_t& document, doc::device_type_info_t* type,
                                    const doc::node_init_t& init);

// The intercom numbers used below the nearest "nuvelmono"/"nuvelmulti" at or above `start`
// (in the containment tree; other Nuvel distributors below it are not entered); `found`
// tells whether there is such a distributor.
std::set<std::uint32_t> collect_used_intercom_numbers(const plant_t& plant, vertex_handle_t start, bool& found);
// The lowest number from `first` up of `size` consecutive numbers none of which is used.
std::uint32_t find_free_block(const std::set<std::uint32_t>& used, std::uint32_t first, std::uint32_t size);

} // namespace plant

namespace gui {

// The receiver description page: "Description:" and "How many?" (1 to 30).
class dialog_receiver_description_t : public dialog_description_value_base_t {
public:
    explicit dialog_receiver_description_t(doc::device_type_info_t* type, int max_count = 30);

    // The proposal shared by every receiver model: reset to this model's display name when the
    // last model shown was another one.
    doc::node_init_t& node_init() override;
    // The receiver pages keep the proposal as it is.
    void advance_description() override;

    // The proposal record and the key of the last model, for the whole process.
    static doc::node_init_t& proposal();
    static std::wstring& last_key();
};

// The intercom receivers' page: as above; before the link the new receiver takes the lowest
// intercom number free below its single- or multi-user Nuvel (only below 10).
class dialog_receiver_intercom_t : public dialog_receiver_description_t {
public:
    using dialog_receiver_description_t::dialog_receiver_description_t;

    void before_link(doc::document_t& document, void* parent, void* vertex) override;
};

using dialog_oqf_wze_wizard_t = dialog_description_value_t<doc::typeinfo::oqf_wze, 4>;
using dialog_drassa_sb_wizard_t = dialog_description_value_t<doc::typeinfo::drassa_sb, 2>;
// The porter station with its description, then 1 or 2 switchboards below it.
using dialog_porter_tarn_wizard_t = dialog_description_chained_t<doc::typeinfo::porter_tarn, dialog_drassa_sb_wizard_t>;

} // namespace gui

namespace doc {

// The "nuvel" wizard: no dialog; after the link the distributor gets {tarnintercom_e, 30}
// under a Marlo user, otherwise {tarnsubline_e, 64}.
class dialog_nuvel_wizard_t : public build_wizard_t {
public:
    void after_link(document_t& document, build_vertex_t parent, build_vertex_t vertex) override;
};

} // namespace doc

#pragma once
// The rule that limits calls and self-activation on the Tarn line. One rule serves every
// place that links a node to a device for calls or self-activation: the connections and
// link toggles of the unit view and the drops of the devices view.
//
// A Tarn device (or a bus-independent device hanging under one) may call a node, or be
// self-activated by it, only when the node is the device's containment parent or lies
// below it. The other link categories (index, access) have no such limit.
#include "core/categories.hpp"
#include "core/plant.hpp"

namespace doc {

using plant::vertex_handle_t;

// True when `node` is `vertex` itself or one of its ancestors in the containment tree
// over `containment` (parents through plant::find_parent_node). A null node is false.
bool is_self_or_ancestor(const plant::plant_t& plant, vertex_handle_t node, vertex_handle_t vertex,
                         const plant::category_mask_t& containment);

// Whether `target` (the device that would own the link) may call or self-activate `root`
// (the node to link). The target's device type decides: a bus-independent type passes the
// question to the target's containment parent; a Tarn type allows only its containment
// parent and what lies below it; any other type, and a node without device type, allows
// everything.
bool tarn_link_allowed(const plant::plant_t& plant, vertex_handle_t target, vertex_handle_t root);

// The mask without user_group_e and selfact_e when the mask holds either of them and
// tarn_link_allowed(target, root) is false; the mask unchanged otherwise.
plant::category_mask_t restrict_tarn_link_categories(const plant::plant_t& plant, plant::category_mask_t mask,
                                                     vertex_handle_t target, vertex_handle_t root);

} // namespace doc

#pragma once
// The update strategies of the link categories of the unit view: which devices need
// programming again when a vertex is linked to (or unlinked from) a user group (calls), an
// index (shown on a display), an access-control reader or a self-activation group.
#include "core/categories.hpp"
#include "core/update_strategy.hpp"

namespace doc {

// Self-activation (21) and access control (24): the system devices on the containment path
// of the link, up to a Tarn block where the category stops there.
class physical_parent_update_strategy_t : public update_strategy_t {
public:
    explicit physical_parent_update_strategy_t(plant::category_t category) : category_(category) {}

    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;

    plant::category_t category() const { return category_; }

    // Calls (16) and index (39): the pad's owner when it is a system device, then every
    // call server. Flags nothing from mark_vertex.
    class plate_only_update_t : public update_strategy_t {
    public:
        void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
        void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;
    };

    // The strategy of a link category; null for any other category (the document then
    // uses the device type's own).
    static update_strategy_t* for_category(plant::category_t category);

private:
    plant::category_t category_;
};

} // namespace doc

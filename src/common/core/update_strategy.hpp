#pragma once
// How a kind of device decides which devices need programming again after a change.
//
// A device's edited_ flag says it holds a configuration that differs from the plant. A
// strategy decides, for one kind of device, which devices to flag when that device is
// connected, disconnected (on_change) or changed (mark_vertex). Flagging goes through the
// document's update handler first (mark_one), so a background update can take a device
// on itself instead.
//
// Strategies are function-local singletons without state besides fixed parameters; they
// live until the process ends.
#include <vector>

namespace plant {
class vertex_data_t;
} // namespace plant

namespace doc {

class document_t;
using vertex_handle_t = void*;

class update_strategy_t {
public:
    update_strategy_t() = default;
    update_strategy_t(const update_strategy_t&) = delete;
    update_strategy_t& operator=(const update_strategy_t&) = delete;
    virtual ~update_strategy_t();

    // An attachment edge between the vertex and the pad was added or is about to be
    // removed. Nothing here.
    virtual void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad);
    // The vertex was created, changed or needs flagging. mark_one here.
    virtual void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data);

    // The plain strategy: the one every device type uses unless it names another.
    static update_strategy_t& instance();
};

// Asks the update handler first; when it does not take the device, set_edited(true).
void mark_one(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data);
// Flags the nearest system devices at or above the vertex (or its parent), at most
// max(1, max_nodes) of them, after flagging the call servers.
void walk_system_devices(document_t& document, vertex_handle_t vertex, bool start_at_parent, int max_nodes);

namespace details {

// walk(vertex, start_at_parent, max_nodes) on change; mark_one on mark_vertex.
class update_strategy_edge_owner_t : public update_strategy_t {
public:
    update_strategy_edge_owner_t(bool start_at_parent, int max_nodes)
        : start_at_parent_(start_at_parent), max_nodes_(max_nodes)
    {
    }

    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;

    bool start_at_parent() const { return start_at_parent_; }
    int max_nodes() const { return max_nodes_; }

    // Keypad and button modules, Gorra and combo modules, digital and Gresk inputs.
    static update_strategy_edge_owner_t& instance();
    // The one-input camera selector and the Gresk relay module.
    static update_strategy_edge_owner_t& instance_b();

protected:
    bool start_at_parent_;
    int max_nodes_;
};

// Relays, relay events, code inputs, GSM users ...: the nearest system device above.
class update_strategy_owner_t : public update_strategy_edge_owner_t {
public:
    update_strategy_owner_t() : update_strategy_edge_owner_t(true, 0) {}

    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_owner_t& instance();
};

// Entrance panels, door modules, cameras: the vertex and the system devices above it.
class update_strategy_plates_t : public update_strategy_edge_owner_t {
public:
    using update_strategy_edge_owner_t::update_strategy_edge_owner_t;

    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    // max_nodes 128.
    static update_strategy_plates_t& instance();
    // max_nodes 2: cameras and the JW/16E input module.
    static update_strategy_plates_t& instance_two_levels();
};

// Passed when an entrance panel's linked-plate edge is re-made.
class update_strategy_edge_vertex_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;

    static update_strategy_edge_vertex_t& instance();
};

// Passed by the side-link editors: the pad's owner.
class update_strategy_pad_owner_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;
    // The max_nodes of the walks: 0.
    virtual int walk_depth(document_t& document) const;

    static update_strategy_pad_owner_t& instance();
};

// Passed by the link chooser of property pages: the vertex and the pad's owner.
class update_strategy_pad_owners_t : public update_strategy_pad_owner_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    // 3 in a plant that offers "block_ossel", else 0.
    int walk_depth(document_t& document) const override;

    static update_strategy_pad_owners_t& instance();
};

class update_strategy_receiver_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_receiver_t& instance();
};

// Only the call servers.
class update_strategy_srv_only_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_srv_only_t& instance();
};

class update_strategy_user_marlo_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_user_marlo_t& instance();
};

class update_strategy_badge_user_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_badge_user_t& instance();
};

class update_strategy_pilka_multi_user_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_pilka_multi_user_t& instance();
};

// The blocks (Plim and Tarn) that hold the badge readers the user is linked to.
void mark_blocks_of_badge_readers(document_t& document, vertex_handle_t vertex);
// Marks the owners of the user-group pads the vertex is attached to (colour 0); pads
// reached by a side link (colour 1) are remembered in `handled` and skipped from then on.
void mark_user_group_owners(document_t& document, vertex_handle_t vertex, std::vector<vertex_handle_t>& handled);

} // namespace details

} // namespace doc

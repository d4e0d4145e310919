#pragma once
// The node pick lists of the IP side: the gateway chooser's collector (the programmable
// devices) and the link selectors' collector (the nodes a device may be linked to), and the
// list of SIP user names that differ from the automatic ones (what the call-server database
// must name explicitly).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "aspects/link_choosers.hpp"
#include "core/plant.hpp"

namespace plant {

// Visits every vertex in plant order and lists the nodes linked to the root that its own test
// accepts, by name. Pads are skipped, and so are physical nodes without identifier (other
// nodes are not asked for one).
class identified_node_collector_t {
public:
    virtual ~identified_node_collector_t();

    void run(const plant_t& plant);
    virtual bool test(const vertex_data_t& data) const = 0;

    std::vector<named_vertex_t> list;
};

// The collector of the devices of the listed types.
class typed_node_collector_t : public identified_node_collector_t {
public:
    explicit typed_node_collector_t(typename_pred_t pred) : pred_(std::move(pred)) {}
    bool test(const vertex_data_t& data) const override;

private:
    typename_pred_t pred_;
};

// Visits every vertex in plant order and lists, by name, the nodes the predicate accepts
// (asked first, with the plant, the vertex and its data) that are linked to the root.
class link_choice_collector_t {
public:
    explicit link_choice_collector_t(const data_pred_t& pred) : pred_(pred) {}

    void run(const plant_t& plant);

    std::vector<named_vertex_t> list;

private:
    const data_pred_t& pred_;
};

} // namespace plant

namespace net {

// (bus address, SIP user name) of every node linked to the root whose SIP user name
// (format_address) differs from the automatic one: entrance panels, Voskel slaves and Wi-Fi
// masters, SIP receivers (PABX users included), Marlo SIP users, Kestro 7 masters and slaves;
// in plant order, appended to out.
void collect_custom_sip_names(const plant::plant_t& plant, std::vector<std::pair<std::uint32_t, std::wstring>>& out);

} // namespace net

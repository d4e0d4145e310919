#pragma once
// A scratch plant of the same kind as a document, in which device types build nodes to find
// out where their devices go: which kinds of device take a device (the refusals name them) and
// whether a palette row can go under the row it is drawn beneath. Nothing made here reaches the
// document.
#include <memory>
#include <string>

#include "core/device_type.hpp"
#include "core/document.hpp"

namespace doc {

class dragndrop_handler_t;

class place_probe_t : public document_t {
public:
    explicit place_probe_t(const document_t& real);
    std::shared_ptr<net::protocol_t> connect() override;
    std::wstring get_system_title() const override;
    const device_type_ref_t* get_device_types() const override;

    // A node of the type built here, unattached; null when the type cannot build one outside
    // its plant.
    vertex_handle_t node_of(device_type_info_t& type);

private:
    const document_t& real_;
};

// A device of the type can go under the probe's node (one node_of made): the type's drop
// handler, made for the probe, accepts the node or a part built with it (the nodes below it).
// A new node has every place free, so this asks only whether the kind of device takes the
// type at all.
bool goes_under(place_probe_t& probe, device_type_info_t& type, vertex_handle_t node);

} // namespace doc

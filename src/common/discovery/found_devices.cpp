#include "discovery/found_devices.hpp"

#include <boost/graph/adjacency_list.hpp>

#include "base/text.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "devtypes/user_nodes.hpp"

namespace plant {

namespace {

// The identifier by which a found device is known: a badge's RFID code (its identifier
// text joins all three codes), any other node's identifier.
std::wstring found_device_identifier(const vertex_data_t& data)
{
    if (const auto* badge = dynamic_cast<const node_badge_user_t*>(&data))
        return badge->get_rfid();
    return data.get_identifier();
}

} // namespace

void for_each_found_device(const doc::document_t& document,
                           const std::function<void(const std::wstring& type_key, const std::wstring& identifier)>& visit)
{
    const plant_t& plant = document.plant_;
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        const vertex_data_t& data = plant.data(*it);
        const doc::device_type_info_t* type = data.get_device_type_info();
        if (!type)
            continue;
        const std::wstring identifier = found_device_identifier(data);
        if (!identifier.empty())
            visit(type->get_type_key(), identifier);
    }
}

bool holds_device(const doc::document_t& document, const std::wstring& type_key, const std::wstring& identifier)
{
    if (identifier.empty())
        return false;
    const std::wstring wanted = stdext::to_upper_ascii(identifier);
    bool held = false;
    for_each_found_device(document, [&](const std::wstring& key, const std::wstring& own) {
        held = held || (key == type_key && own.size() == wanted.size() && stdext::to_upper_ascii(own) == wanted);
    });
    return held;
}

vertex_handle_t create_found_device(doc::document_t& document, doc::device_type_info_t& type,
                                    const std::wstring& identifier)
{
    doc::node_init_t init;
    init.name = type.get_display_name();
    init.identifier = identifier;
    return type.create_node(document, init);
}

vertex_handle_t insert_found_device(doc::document_t& document, const std::wstring& type_key,
                                    const std::wstring& identifier)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(type_key, factory) || !factory)
        return nullptr;
    doc::device_type_info_t* type = factory();
    if (!type || holds_device(document, type_key, identifier))
        return nullptr;
    return create_found_device(document, *type, identifier);
}

} // namespace plant

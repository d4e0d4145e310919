#include "panel_catalogue/support_ops.hpp"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/protocol.hpp"
#include "panel_catalogue/catalogue_services.hpp"

namespace doc {

namespace {

// The key of the plant root's device type.
constexpr wchar_t root_type_key[] = L"devroot";

} // namespace

void ensure_root_node(document_t& document)
{
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root = plant::find_root_node(plant);
    if (!root)
        return;
    if (auto& check = plant::catalogue_services().check_duplicated_addresses; check && !check(document))
        return;
    const plant::vertex_data_t& old_root = plant.data(root);
    if (dynamic_cast<const plant::node_root_t*>(&old_root))
        return;

    device_type_factory_t factory = nullptr;
    device_type_info_t* type = find_device_type(root_type_key, factory) && factory ? factory() : nullptr;
    auto new_root = boost::make_shared<plant::node_root_t>(old_root.get_name(), type, std::wstring());
    // The key is the root's even where no "devroot" type is registered.
    new_root->type_name_ = root_type_key;
    const plant::category_mask_t categories = old_root.attach_categories();
    for (unsigned category = 0; category < plant::category_mask_t::bit_count; ++category)
        if (categories.test(category))
            new_root->add_attach_category(static_cast<plant::category_t>(category));
    document.update_vertex(root, new_root);
}

} // namespace doc

namespace net {

void record_programmed_bytes(programming_helper_t& helper, const std::string& bytes)
{
    const packet_t packet(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    details::visitor_recorder_t visitor(packet);
    helper.visit_protocol(visitor);
}

} // namespace net

namespace plant {

std::int32_t inherited_int_property(const doc::document_t& document, vertex_handle_t vertex, int kind,
                                    std::int32_t fallback)
{
    if (auto value = find_inherited_setting(document.plant_, &document, vertex, kind))
        return static_cast<std::int32_t>(*value);
    return fallback;
}

std::string strip_leading_zeros(const std::string& text)
{
    return stdext::strip_leading_zeros(text, stdext::zeros_only_e::empty_e);
}

std::wstring replace_character(const std::wstring& text, wchar_t from, wchar_t to)
{
    std::wstring out = text;
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

} // namespace plant

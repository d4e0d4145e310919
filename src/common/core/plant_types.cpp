#include "core/plant_types.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/document_upgrade.hpp"
#include "core/view.hpp"

namespace doc {

namespace {

struct placed_type_t {
    int place;
    document_type_t type;
};

struct registry_t {
    std::vector<placed_type_t> placed;
    std::vector<document_type_t> types;
};

registry_t& registry()
{
    static registry_t instance;
    return instance;
}

const document_type_desc_t report_bundle{L"icon_3rep", L".quor-zefra-report", L"Quor Zefra programming report",
                                         nullptr, nullptr};

std::wstring text_of(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

} // namespace

// ---- registry --------------------------------------------------------------------------------------

const std::vector<document_type_t>& document_types() { return registry().types; }

document_type_registrar_t::document_type_registrar_t(int place, document_factory_t factory,
                                                     const document_type_desc_t& descriptor,
                                                     device_types_accessor_t device_types)
{
    registry_t& r = registry();
    const document_type_t type{factory, descriptor.icon, descriptor.extension,
                               descriptor.title, descriptor.subtitle, descriptor.picture,
                               device_types};
    auto pos = std::upper_bound(r.placed.begin(), r.placed.end(), place,
                                [](int p, const placed_type_t& entry) { return p < entry.place; });
    r.placed.insert(pos, placed_type_t{place, type});
    r.types.clear();
    for (const placed_type_t& entry : r.placed)
        r.types.push_back(entry.type);
}

std::vector<type_offer_t> type_offers(const std::wstring& key)
{
    std::vector<type_offer_t> offers;
    for (const document_type_t& type : document_types()) {
        if (!type.device_types)
            continue;
        for (const device_type_ref_t* row = type.device_types(); row && row->key; ++row)
            if (key == row->key)
                offers.push_back(type_offer_t{&type, row->level, row->collapsed});
    }
    return offers;
}

const document_type_desc_t& report_bundle_descriptor() { return report_bundle; }

// ---- filters -----------------------------------------------------------------------------------------

std::wstring make_filter_entry(const std::wstring& description, const std::wstring& extension, bool last)
{
    std::wstring entry = description + L" " + translate(L"files") + L" (*" + extension + L")|*" + extension;
    if (!last)
        entry += L"|";
    return entry;
}

std::wstring make_file_filter_entry(const document_type_desc_t& descriptor)
{
    return make_filter_entry(text_of(descriptor.title), text_of(descriptor.extension), false);
}

std::wstring make_file_filter(const std::wstring& entry)
{
    std::wstring filter = entry;
    if (family_services().text_documents_enabled())
        filter += make_filter_entry(L"Text file", L".txt", false);
    filter += make_filter_entry(translate(L"Quor generic"), L".xml", true);
    return filter;
}

std::wstring make_open_file_filter()
{
    std::wstring entries;
    for (const document_type_t& type : document_types())
        entries += make_filter_entry(text_of(type.title), text_of(type.extension), false);
    entries += make_file_filter_entry(report_bundle);
    return make_file_filter(entries);
}

// ---- menus and "device-plant" --------------------------------------------------------------------------

std::vector<plant_type_menu_item_t> new_menu_items()
{
    std::vector<plant_type_menu_item_t> items;
    const auto& types = document_types();
    for (std::size_t i = 0; i < types.size(); ++i)
        items.push_back(plant_type_menu_item_t{i, text_of(types[i].icon), translate_string(text_of(types[i].title))});
    return items;
}

std::vector<plant_type_menu_item_t> reload_menu_items()
{
    std::vector<plant_type_menu_item_t> items;
    const auto& types = document_types();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].subtitle)
            items.push_back(
                plant_type_menu_item_t{i, text_of(types[i].picture), translate_string(text_of(types[i].subtitle))});
    return items;
}

const document_type_t* find_device_plant_type(const std::wstring& value)
{
    if (value.empty())
        return nullptr;
    for (const document_type_t& type : document_types())
        if (text_of(type.title).find(value) != std::wstring::npos)
            return &type;
    return nullptr;
}

std::unique_ptr<document_t> create_device_plant(const std::wstring& value)
{
    const document_type_t* type = find_device_plant_type(value);
    if (!type || !type->factory)
        return nullptr;
    return std::unique_ptr<document_t>(type->factory(false));
}

// ---- family services ---------------------------------------------------------------------------------

family_services_t& family_services()
{
    static family_services_t services;
    return services;
}

std::shared_ptr<net::protocol_t> connect_device_bus(std::weak_ptr<net::protocol_t>& protocol)
{
    if (auto stack = protocol.lock())
        return stack;
    family_services_t& services = family_services();
    if (!services.make_device_protocol)
        throw document_exception_simple_t(std::string("the device link is not available"));
    const std::wstring port = services.configured_port();
    std::shared_ptr<net::protocol_t> stack = services.make_device_protocol(port);
    protocol = stack;
    return stack;
}

void create_family_views(document_t& document, caption_sink_t* parent_frame, void* view_parent,
                         view_selector_t* selector, void* extra, bool users_view)
{
    view_services_t& services = view_services();
    if (services.make_tree_view)
        if (view_ptr_t view = services.make_tree_view(document, parent_frame))
            document.attach_view(view, view_parent, selector, extra);
    if (users_view && services.make_users_view)
        if (view_ptr_t view = services.make_users_view(document, parent_frame))
            document.attach_view(view, view_parent, selector, extra);
}

bool upgrade_loaded_document(document_t& document)
{
    // The upgrade's commands stay in the open transaction (the reader carries them over):
    // the document opens unmodified and they join the user's first undo step.
    return upgrade_plant(document);
}

// ---- the plant types of this library, at their places -----------------------------------------------

namespace {

const document_type_registrar_t register_gsm(place_gsm_e, document_gsm_t::create, document_gsm_t::descriptor(),
                                             gsm_device_types);
const document_type_registrar_t register_plim(place_plim_e, document_plim_t::create, document_plim_t::descriptor(),
                                              plim_device_types);
const document_type_registrar_t register_plim_mb(place_plim_mb_e, document_plim_mb_t::create,
                                                 document_plim_mb_t::descriptor(), plim_mb_device_types);
const document_type_registrar_t register_single_plate(place_single_plate_tarn_e,
                                                      document_single_plate_tarn_t::create,
                                                      document_single_plate_tarn_t::descriptor(),
                                                      single_plate_tarn_device_types);
const document_type_registrar_t register_tarn(place_tarn_e, document_tarn_t::create, document_tarn_t::descriptor(),
                                              tarn_device_types);

} // namespace

} // namespace doc

#pragma once
// The plant types a user can create (GSM, the IP family, Plim and Tarn plants): their
// descriptors, the program-wide registry that the main window's "New" and "Reload from"
// menus, its open-file filter and the "device-plant" start-up option read, and the
// services of later layers that the plant family documents call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/hook.hpp"

namespace net {
class protocol_t;
} // namespace net

namespace doc {

class document_t;
class caption_sink_t;
struct device_type_ref_t;
class view_selector_t;

// ---- descriptors ----------------------------------------------------------------------------

// Texts and pictures of a plant type (untranslated); subtitle and picture are null for
// the types without a "Reload from" entry.
struct document_type_desc_t {
    const wchar_t* icon;
    const wchar_t* extension;
    const wchar_t* title;
    const wchar_t* subtitle;
    const wchar_t* picture;
};

// Makes a new document (false: "New", true: "Reload from"); the caller owns the result,
// which may be null.
using document_factory_t = document_t* (*)(bool reload);

// The offered-type table of a plant type (document_t::get_device_types of its documents).
using device_types_accessor_t = const device_type_ref_t* (*)();

// One registry entry: the factory, a copy of the descriptor's fields and the offered-type
// table (null when the registrar named none).
struct document_type_t {
    document_factory_t factory;
    const wchar_t* icon;
    const wchar_t* extension;
    const wchar_t* title;
    const wchar_t* subtitle;
    const wchar_t* picture;
    device_types_accessor_t device_types = nullptr;
};

// The fixed places of the nine plant types in the registry (the menus and the filter
// show them in this order, whatever order their registrars run in).
enum plant_type_place_e : int {
    place_gsm_e = 1,
    place_ossel_e = 2,
    place_ossel_kit_e = 3,
    place_wan_e = 4,
    place_plate_serverless_e = 5,
    place_plim_e = 6,
    place_plim_mb_e = 7,
    place_single_plate_tarn_e = 8,
    place_tarn_e = 9,
};

// The registry, in place order. The GSM, Plim and Tarn types are registered by this
// library; the IP family registers its four types itself.
const std::vector<document_type_t>& document_types();

// Registers one plant type at its place (a static object per type), with its offered-type table.
class document_type_registrar_t {
public:
    document_type_registrar_t(int place, document_factory_t factory, const document_type_desc_t& descriptor,
                              device_types_accessor_t device_types = nullptr);
};

// One row that offers a type: the plant type whose table holds it, the row's palette level and
// collapsed flag.
struct type_offer_t {
    const document_type_t* plant_type;
    std::uint32_t level;
    bool collapsed;
};

// Which plant types offer the type and how: every row of the key in the offered-type tables of
// the registered plant types, in registry order and each table's order (a type a table offers
// in two branches has two rows). None for a key no table holds.
std::vector<type_offer_t> type_offers(const std::wstring& key);

// The programming report bundle (open-file filter only).
const document_type_desc_t& report_bundle_descriptor();

// ---- file-dialog filters ------------------------------------------------------------------------

// "<description> files (*<ext>)|*<ext>" and "|" unless last ("files" translated).
std::wstring make_filter_entry(const std::wstring& description, const std::wstring& extension, bool last);
// The entry of a plant type: its title and extension, not last.
std::wstring make_file_filter_entry(const document_type_desc_t& descriptor);
// The entry, then "Text file" (.txt) when text documents are enabled, then the translated
// "Quor generic" (.xml), last.
std::wstring make_file_filter(const std::wstring& entry);
// The open dialog's filter: every registered type in order, the report bundle, then the
// common entries.
std::wstring make_open_file_filter();

// ---- menus and the start-up option ---------------------------------------------------------------

struct plant_type_menu_item_t {
    std::size_t index;  // position in document_types()
    std::wstring image;
    std::wstring text;  // translated
};

// "New": every type, image = icon, text = translated title.
std::vector<plant_type_menu_item_t> new_menu_items();
// "Reload from": the types with a subtitle, image = picture, text = translated subtitle.
std::vector<plant_type_menu_item_t> reload_menu_items();
// "device-plant": the first type whose untranslated title contains the value (exact,
// case-sensitive); null for an empty value or no match.
const document_type_t* find_device_plant_type(const std::wstring& value);
// Creates the type found by find_device_plant_type as "New" does; null when none matches.
std::unique_ptr<document_t> create_device_plant(const std::wstring& value);

// ---- services of later layers ----------------------------------------------------------------------

struct family_services_t {
    // The configured serial port ("port" of the configuration). Fall-back: empty.
    lz::hook_t<std::wstring()> configured_port;
    // The device protocol stack for a serial port (device link layer). Without it connect
    // throws a document error.
    lz::hook_t<std::shared_ptr<net::protocol_t>(const std::wstring& port)> make_device_protocol;
    // Rebuilds a GSM document's plant from the devices on the bus (discovery layer).
    lz::hook_t<void(document_t& document)> rebuild_gsm_plant;
    // Reads the plant backup kept on the Plim-bus devices into a new document (owned by
    // the caller), or null (programming layer). Without it nothing is read.
    lz::hook_t<document_t*(document_t& document)> read_plant_backup;
    // The "text-docs" command-line switch (application shell). Fall-back: off.
    lz::hook_t<bool()> text_documents_enabled;
};

family_services_t& family_services();

// ---- pieces shared by the family documents ---------------------------------------------------------

// Returns the stack the weak reference still reaches, else builds one for the configured
// port and keeps a weak reference to it.
std::shared_ptr<net::protocol_t> connect_device_bus(std::weak_ptr<net::protocol_t>& protocol);
// Makes the devices view and, with users_view, the users view of the document through
// view_services() and attaches them with the given arguments.
void create_family_views(document_t& document, caption_sink_t* parent_frame, void* view_parent,
                         view_selector_t* selector, void* extra, bool users_view);
// The upgrade after a load (GSM, Plim and the Ossel plants): upgrade_plant runs and its
// changes stay in the open transaction, which the reader carries over (no undo step of
// their own, the document unmodified). Returns upgrade_plant's result.
bool upgrade_loaded_document(document_t& document);

} // namespace doc

// The stored record of the document base ("file_", "plant_"), defined with the plant file
// format for the four wide archives; the family records write it as their base record.
namespace boost::serialization {
template <class Archive>
void serialize(Archive& ar, doc::document_t& document, const unsigned int version);
} // namespace boost::serialization

#pragma once
// The documents of IP plants: the Ossel LAN plant ("Zefra/LAN plant"), and, derived from it
// without data of their own, the Ossel kit plant, the multi-server plant and the serverless
// plant. They differ only in their plant-type title and their table of offered device types.
//
// Each kind is a plant type of the registry (File -> New and "Reload from"); a new document
// holds the default root of its kind. After a load the plant upgrade runs, and a plant whose
// call server had to take over the root's IP pads comes back as a multi-server document:
//
//   std::unique_ptr<doc::document_t> d(doc::make_document_ossel(false));   // "Zefra/LAN plant"
//   doc::document_t* loaded = d->on_loaded();   // d itself, or a new document_wan_t
//
// The device chooser on the main window's tool bar lists the devices that can be reached
// over the serial link; its selection is kept in a copy under a lock, so the programming
// workers read it without touching the widget.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "base/hook.hpp"
#include "core/document.hpp"
#include "core/categories.hpp"
#include "core/plant_types.hpp"

namespace gui {
class combo_t;
class tool_bar_t;
} // namespace gui

namespace plant {
struct named_vertex_t;
} // namespace plant

namespace doc {

// One entry of the device chooser: the shown text and its vertex (null for "<None>").
struct chooser_entry_t {
    std::wstring name;
    vertex_handle_t vertex = nullptr;

    bool operator==(const chooser_entry_t& other) const = default;
};

class document_ossel_t : public document_t {
public:
    document_ossel_t();
    ~document_ossel_t() override;

    // The "Zefra/LAN plant" record.
    static const document_type_desc_t& descriptor();
    // The record of this document's plant type.
    virtual const document_type_desc_t& get_document_type() const;

    // The chooser list, then the views.
    void refresh_all_views() override;
    // The translated title of the plant type.
    std::wstring get_system_title() const override;
    const device_type_ref_t* get_device_types() const override;
    // The devices and units views (and the templates view with "enable-panelsmith"); on the
    // tool bar (the fourth argument, when given) the label "Connected on:" and the chooser.
    void create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                      void* extra) override;
    // The views, then the label and the chooser leave the tool bar.
    void close_views() override;
    // The "Zefra/LAN plant" entry for all four kinds.
    std::wstring get_file_filter() const override;
    // connect(nullptr).
    std::shared_ptr<net::protocol_t> connect() override;
    // The stack that reaches the target (null: the serial link of the configured port),
    // through the installed connection service; a document error without one.
    std::shared_ptr<net::protocol_t> connect(vertex_handle_t target) override;
    // The address of the first gateway or IP device at or above the start vertex, walking up
    // over parents of the mask's categories: an Ossel gateway's or (not from a Tarn-family
    // device) an IP device's address, even when empty; the chooser's selected device met on
    // the way gives selected_device_key(). Empty when the walk ends without one.
    std::wstring find_gateway_address(const plant::plant_t& plant, vertex_handle_t start,
                                      const plant::category_mask_t& mask) const;
    // The key that names the vertex among the stacks: its handle in upper-case hexadecimal,
    // at least eight digits (no ".", so it names a serial link).
    static std::wstring selected_device_key(vertex_handle_t vertex);
    // The live stack kept under the key, else make()'s, kept from then on under the key as a
    // weak reference (one caller at a time: everyone asking while it is made gets it too).
    // make()'s exception leaves the key as it was.
    std::shared_ptr<net::protocol_t> shared_connection(const std::wstring& key,
                                                       const std::function<std::shared_ptr<net::protocol_t>()>& make);
    // The devices a programming run talks to (with the local servers).
    std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out) override;
    // From the vertex (null: the root): below the root, a call server, an area or a master,
    // the plant's addressed servers, masters and gateways and its IP panels with an
    // identifier or an address (nothing below a gateway or panel taken); from any other
    // device the addressed IP device at or above it, or the chooser's selected device met on
    // the way up; then, with_local_servers, the addressed "brakka-loc" servers below. Each
    // vertex once, after what out held; returns out's size.
    std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out, bool with_local_servers);
    // get_gateway_of.
    vertex_handle_t first_top_device(vertex_handle_t vertex) override;
    // The call server at or above the vertex; null with "sftp-send", "test-prog" or "fast-prog".
    vertex_handle_t get_gateway_of(vertex_handle_t vertex) const;

    // Appends the vertex when its node is a Node with an IP address and, when given, the
    // required type key and not the excluded one.
    template <class Node>
    static bool collect_if_addressed(const plant::plant_t& plant, vertex_handle_t vertex, vertex_list_t& out,
                                     const wchar_t* required = nullptr, const wchar_t* excluded = nullptr);
    // Appends the vertex when its type key is in the list (ended by null) and it has an
    // identifier or, lacking one, an IP address.
    static bool collect_configured_device(const plant::plant_t& plant, vertex_handle_t vertex, const wchar_t* const* keys,
                                  vertex_list_t& out);
    static void collect_plant_gateways(const plant::plant_t& plant, vertex_handle_t vertex, vertex_list_t& out);
    static void collect_local_servers(const plant::plant_t& plant, vertex_handle_t vertex, vertex_list_t& out);

    // Upgrade; a multi-server document in place of this one when the upgrade moved the
    // root's IP pads to a call server.
    document_t* on_loaded() override;

    // Rebuilds the chooser's entries (the connectable devices linked to the root with an
    // identifier, in vertex order, then "<None>"); nothing changes when they are the same.
    // The selection follows its vertex.
    void refresh_device_chooser();
    const std::vector<chooser_entry_t>& chooser_entries() const { return chooser_entries_; }
    // The chooser's selected vertex as the GUI thread last saw it (null for "<None>"); safe
    // on any thread.
    vertex_handle_t selected_device() const;
    // Selects the entry of the vertex (GUI thread; null selects nothing).
    void select_device(vertex_handle_t vertex);
    gui::combo_t* device_chooser() const { return device_chooser_.get(); }

    // The root, its pads and attach categories of this kind, into the (empty) plant, with no
    // command.
    void build_default_plant();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    // The pads of this kind's root, (category, capacity), ended by {0, 0}.
    virtual const std::pair<int, unsigned>* root_pads() const;

    std::map<std::wstring, std::weak_ptr<net::protocol_t>> connections_;
    gui::tool_bar_t* tool_bar_ = nullptr;
    std::unique_ptr<gui::combo_t> device_chooser_;
    std::vector<chooser_entry_t> chooser_entries_;
    // The bar's tool count once the label and the chooser were added.
    int tools_with_chooser_ = 0;

private:
    // Takes the label and the chooser off the tool bar they were put on.
    void remove_chooser();
    // The chooser's selection into selected_device_.
    void read_chooser_selection();

    mutable std::mutex selection_mutex_;
    vertex_handle_t selected_device_ = nullptr;
    std::mutex connections_mutex_;
};

// The three kinds derived from the LAN plant: their own record, offered types and root pads.
#define LZ_IP_DOCUMENT_CLASS(cls)                                                   \
    class cls : public document_ossel_t {                                           \
    public:                                                                         \
        cls();                                                                      \
        ~cls() override;                                                           \
        static const document_type_desc_t& descriptor();                            \
        const document_type_desc_t& get_document_type() const override;             \
        const device_type_ref_t* get_device_types() const override;                 \
        template <class Archive>                                                    \
        void serialize(Archive& ar, const unsigned int version);                    \
                                                                                    \
    protected:                                                                      \
        const std::pair<int, unsigned>* root_pads() const override;                 \
    };

LZ_IP_DOCUMENT_CLASS(document_ossel_kit_t)
LZ_IP_DOCUMENT_CLASS(document_wan_t)
LZ_IP_DOCUMENT_CLASS(document_plate_serverless_t)

#undef LZ_IP_DOCUMENT_CLASS

// The plant-type factories: reload false gives the default plant; reload true the plant
// read back from a device (the installed restore service, in mode 0 for the kit and LAN
// kinds, 1 for the multi-server kind, 2 for the serverless kind), or null when the user
// cancelled. Without the service, the document error gui::reload_unavailable_text().
document_t* make_document_ossel(bool reload);
document_t* make_document_ossel_kit(bool reload);
document_t* make_document_wan(bool reload);
document_t* make_document_plate_serverless(bool reload);

// The pads every IP root gets besides those of its kind (36: 16, 68: 1) and the root's
// address pads of the "devroot" description, without commands.
void add_ip_root_pads(document_t& document, vertex_handle_t root);

// The offered-type tables of the four kinds (their own rows in ip_type_tables.cpp, the other
// families' rows declared with their types): each the palette of the kind and its allowed
// types, {key, level, collapsed} rows ended by a null key; 113 rows for the LAN plant, 98 for
// the kit, 161 for the multi-server plant and 81 for the serverless one.
// plant::is_kit_document tells the kit plant by its table.
const device_type_ref_t* ossel_device_types();
const device_type_ref_t* ossel_kit_device_types();
const device_type_ref_t* wan_device_types();
const device_type_ref_t* plate_serverless_device_types();

// The document is one of the four IP documents.
bool is_ip_document(const document_t& document);

// Services the later parts of the IP layer install.
struct ip_document_services_t {
    // The restore dialog in the mode: the read document (owned by the caller) or null.
    lz::hook_t<document_t*(int mode)> restore_plant;
    // The protocol stack of an IP document that reaches the target (null: no target).
    lz::hook_t<std::shared_ptr<net::protocol_t>(document_ossel_t& document, vertex_handle_t target)> connect;
};
ip_document_services_t& ip_document_services();

// Why no gateway reaches the node (null: the whole plant): the IP devices on its way (the
// node, the nodes above it and below it) whose "IP address" is empty, each named with the
// missing field ("Server 1: the field \"IP address\" is empty"); empty when none lacks it.
std::wstring explain_missing_gateway(const document_t& document, vertex_handle_t node);

// Registers the four plant types (idempotent; called by install_ip()).
void register_ip_documents();

} // namespace doc

LZ_EXPORT_KEY(doc::document_ossel_t, "document_ossel_t")
LZ_EXPORT_KEY(doc::document_ossel_kit_t, "document_ossel_kit_t")
LZ_EXPORT_KEY(doc::document_wan_t, "document_wan_t")
LZ_EXPORT_KEY(doc::document_plate_serverless_t, "document_plate_serverless_t")

BOOST_CLASS_VERSION(doc::document_ossel_t, 1)
BOOST_CLASS_VERSION(doc::document_ossel_kit_t, 0)
BOOST_CLASS_VERSION(doc::document_wan_t, 0)
BOOST_CLASS_VERSION(doc::document_plate_serverless_t, 0)

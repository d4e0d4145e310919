#pragma once
// The creation wizards of the IP device types: which page each type opens when it is
// dropped, and the IP pages that add something to the framework pages.
//
//   count pages          gui::dialog_description_value_t<KEY, N>: 1 to N nodes of the type
//   "area"               the description page: one node
//   porter / group       porters linked to their area; a group with its porters in one run
//   "brakka-loc"         the count page, each new server seeing itself
//   IP block             blocks, their sub-blocks and units (at most 16 blocks, 128 units a
//                        sub-block, 128 sub-blocks a block), with a warning above 500 units
//   sub-block, SIP gateway block, IP unit   the framework's several-units and unit pages
//   Kestro unit          n units named from a description; no upper limit
//   Voskel / Kestro 7 master   no page: the master, its unit and the unit's two sides
//
//   std::unique_ptr<doc::build_wizard_t> w(doc::make_ip_build_wizard(L"server_sip"));
//   if (w->run(document)) w->build(document, target, handler);
//
// A run is one step of the drop's transaction: a build that fails (a full pad, a refused
// count) leaves nothing behind.
#include <string>

#include "blocks/block_wizard.hpp"
#include "core/build_wizard_fwd.hpp"
#include "devtypes/buildwizards.hpp"
#include "ip/ip_types.hpp"
#include "users/block_wizards.hpp"
#include "users/user_wizards.hpp"

namespace doc {

// After-link step of the porter pages: an edge (colour 0) from the new node's own
// user-visible pad to the nearest "area" at or above the parent, or, without one, to the
// topmost node of the parent's branch. A node without that pad is left alone.
void link_to_area(document_t& document, void* parent, void* node);
// After-link step of the "brakka-loc" page: the new node's user-visible pad holds the node.
void link_to_itself(document_t& document, void* parent, void* node);

// The porter page: 1 to 4 porters, each linked to its area.
class dialog_porter_wizard_t : public gui::dialog_description_value_t<typeinfo::porter_sip, 4> {
public:
    void after_link(document_t& document, void* parent, void* vertex) override;
};

// The porters-group page: the group name, then the porter rows (a porter record of this
// page's own). The porter count is checked before anything is made: above 4 (or a typed
// 0 or no number) "Invalid value entered." and no group.
class dialog_porters_group_wizard_t
    : public gui::dialog_description_chained_t<typeinfo::porters_group, dialog_porter_wizard_t> {
public:
    using gui::dialog_description_chained_t<typeinfo::porters_group, dialog_porter_wizard_t>::build;
    void build(document_t& document, void* parent, build_source_t& handler) override;
};

// The "brakka-loc" page: 1 to 8 servers, each on its own user-visible pad.
template <const wchar_t* KEY>
class brakka_build_wizard_t : public gui::dialog_description_value_t<KEY, 8> {
public:
    void after_link(document_t& document, void* parent, void* vertex) override
    {
        link_to_itself(document, parent, vertex);
    }
};

// The IP block page: the framework block page with sub-blocks "sub-ip" and units "user-ip".
// A run makes one block, or in a "Zefra Multi server" or "Plate IP serverless" plant (not
// below an Ossel gateway) the chosen number of blocks, bounded by the handler's room.
class dialog_block_ip_wizard_t : public gui::dialog_block_base_wizard_t {
public:
    static constexpr unsigned max_blocks = 16;
    static constexpr std::uint32_t max_sub_blocks = 128;

    dialog_block_ip_wizard_t();
    ~dialog_block_ip_wizard_t() override;

    // The block record (first named "IP block").
    node_init_t& block_node_init() override;
    // The sub-block record, shared with the sub-block page.
    node_init_t& node_init() override;
    // Nothing: build_blocks stores the description once.
    void store_description() override;
    // The framework page, its sub-block description from the sub-block record.
    void create_controls(gui::widget_factory_t& factory) override;

    using gui::dialog_block_base_wizard_t::build;
    void build(document_t& document, void* target, build_source_t& handler) override { build_blocks(document, target, handler); }
    // Checks every count first: more than 128 sub-blocks a block gives "Invalid value
    // entered.", more than 16 blocks or 128 units a sub-block the limit message; nothing is
    // made then. Above 500 units in all it warns and goes on. The sub-block and unit
    // numbering runs on across the blocks of the run.
    void build_blocks(document_t& document, void* target, build_source_t& handler);
};

// A several-units page of IP groups GROUP holding units UNIT, with a group record of the
// page class Page (the framework's group rows show the program's shared one).
template <class Page, const wchar_t* GROUP, const wchar_t* UNIT>
class ip_groups_page_t : public gui::dialog_users_wizard_t {
public:
    ip_groups_page_t() : gui::dialog_users_wizard_t(GROUP, UNIT) {}
    node_init_t& node_init() override { return gui::record_of<Page>(gui::registered_type(GROUP)); }
    void create_controls(gui::widget_factory_t& factory) override
    {
        gui::dialog_users_wizard_t::create_controls(factory);
        if (group_description_edit_.widget)
            group_description_edit_->set_text(node_init().name);
    }
};

// The sub-block page ("sub-ip" groups of "user-ip" units).
class dialog_sub_block_ip_wizard_t
    : public ip_groups_page_t<dialog_sub_block_ip_wizard_t, typeinfo::sub_block_ip, typeinfo::user_ip> {};

// The SIP gateway block page ("sip_gw_blk" groups of "sip_gw_ext" extensions).
class dialog_sip_gw_block_wizard_t
    : public ip_groups_page_t<dialog_sip_gw_block_wizard_t, typeinfo::sip_gw_blk, typeinfo::sip_gw_ext> {};

// The IP unit page: units with a receiver each of the IP receiver types the plant offers.
class dialog_user_ip_wizard_t : public gui::dialog_user_wizard_t {
public:
    dialog_user_ip_wizard_t();
};

// The Kestro unit page: "How many Kestro Unit" (1) and "Kestro Unit description"
// ("Kestro Unit" at every opening).
class dialog_user_kestro_wizard_t : public gui::dialog_user_wizard_t {
public:
    dialog_user_kestro_wizard_t();
    ~dialog_user_kestro_wizard_t() override;

    void create_controls(gui::widget_factory_t& factory) override;
    using gui::dialog_user_wizard_t::build;
    // n units (the count, 1 when it is no number; 0 or less: none) named from the
    // description and its increments, each linked and flagged. A full pad ends the run
    // with the connection error.
    void build(document_t& document, void* target, build_source_t& handler) override;
    // The record the units are made with.
    static node_init_t& kestro_record();
};

// The master wizards (no page): the master on the parent's pad 72, a "user-kestro" unit
// on the master's pad 75 ("Vosk Unit", or the unit type's name for the Kestro 7 master),
// its Ethernet side on the unit's pad 73 and its Wi-Fi side on pad 74. Nothing is flagged
// and no proposal moves on.
class ip_master_build_wizard_t : public build_wizard_t {
public:
    ip_master_build_wizard_t(const wchar_t* master_key, bool voskel);
    void build(document_t& document, void* parent, build_source_t& handler) override;

private:
    const wchar_t* master_key_;
    bool voskel_;
};

class voskel_ip_wifi_build_wizard_t : public ip_master_build_wizard_t {
public:
    voskel_ip_wifi_build_wizard_t() : ip_master_build_wizard_t(typeinfo::voskel_ip_wifi_master, true) {}
};

class kestro_ip_build_wizard_t : public ip_master_build_wizard_t {
public:
    kestro_ip_build_wizard_t() : ip_master_build_wizard_t(typeinfo::kestro_7_ip_master, false) {}
};

// The build wizard of an IP type key (the caller owns it); null for a key that is none of
// the thirty.
build_wizard_t* make_ip_build_wizard(const std::wstring& key);

} // namespace doc

#pragma once
// The IP entrance panels: the IP panel over the Plim panel with the input/output-use and
// relay aspects, and its two variants, the Kelvane panel and the modular IP panel.
//
// Stored record of node_plate_ip_t, version 8: "node_plate_plim_t", "ip_", "ip_mode_",
// "account_", v1 "call_time_" "ring_time_", v2 "master_", v3 the aspects' fields (handed
// the class version: "door_status_", "plate_active_", v7 "open_door_", v8 "standby_"),
// v5 "make_backup_" "forw_time_", v4 "color_" "intensity_", v5 "aux_broadcast_",
// v6 "language_". The two variants store only "node_plate_ip_t" (version 0).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

#include <boost/serialization/version.hpp>

#include "base/hook.hpp"
#include "aspects/aspect_io_uses.hpp"
#include "core/export_key.hpp"
#include "devtypes/aspect_chain.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/plate_features.hpp"
#include "views/aspect_ip.hpp"

namespace net {
class packet_t;
} // namespace net

namespace vfs {
class file_system_write_t;
} // namespace vfs

namespace plant {

using node_plate_ip_chain_t = node_inherit_t<aspect_io_use_t<1, 0, 50, 0>, aspect_relays_t<50>, node_plate_plim_t>;

class node_plate_ip_t : public node_plate_ip_chain_t, public aspect_ip_t {
public:
    using base_t = node_plate_ip_chain_t;
    // The page part of the IP rows (its own file).
    class properties_t;

    node_plate_ip_t();
    node_plate_ip_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_ip_t(const node_plate_ip_t& other);
    ~node_plate_ip_t() override;

    // slot 7: "master-" before the type's icon for a master, then the state marker in
    // front ("U-" without identifier, else "E-" when edited).
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;
    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;
    // slot 18: the identifier, the account and the master flag are cleared.
    void clear_identifier() override;
    // slot 20: a panel without account takes its automatic name, made unique by
    // sip_account_reservation(), through one undoable value update.
    void on_inserted(doc::document_t& document, vertex_handle_t vertex) override;
    // slot 25: account_ when set, else the automatic SIP user name of the address.
    std::wstring format_address() const override;
    // slot 36: ip_.
    std::wstring get_panel_text() const override;
    // The IP address as UTF-8 text.
    std::string get_ip_address() const override;

    // "Make master": the panel of that vertex id becomes the plant's master IP panel, the
    // previous master (find_master_ip_panel) losing the flag, as one undo step; nothing when
    // it already is the master. (Defined with the panel menus.)
    static void make_master(doc::document_t& document, std::uint32_t vertex_id);

    // slot 40 (the bus values): parameter 74 with language_ per display or push-button
    // module of a Kelvane or modular IP panel, then slot 37 with the on-screen-display flag
    // (the IP-panel files pass 0). Slot 37 reads the stand-by flag of the panel's
    // input/output-use part itself.
    virtual void write_ip_programming_values(net::programming_helper_t& helper, vertex_handle_t vertex,
                                             net::prog_pool_t& pool, std::uint32_t osd = 0);
    // slots 41 to 43: the tone modes of tone types 0, 1 and 2 from tunes_enabled_.
    virtual std::uint32_t get_tone_mode_0() const;
    virtual std::uint32_t get_tone_mode_1() const;
    virtual std::uint32_t get_tone_mode_2() const;

    // slot 39 of the IP panels: the feature checks, the file set, the two pools and the
    // upload (program_ip_panel, panel_catalogue/ip_programming.hpp). Answers true; refusals
    // and failures are thrown.
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    // ---- the panel's configuration file set (ip_file_set.cpp and the writers' files) -----
    // A writer fills the stream with one file's text for the panel at `vertex`, with the
    // panel's device information read once by the run; false leaves the file out of the set.
    // A refusal is thrown as a document error.
    using file_writer_t = bool (node_plate_ip_t::*)(std::ostream& out, net::programming_helper_t& helper,
                                                     const plate_info_t::device_info_t& info, vertex_handle_t vertex);
    bool write_sipconf_sql(std::ostream& out, net::programming_helper_t& helper, const plate_info_t::device_info_t& info,
                           vertex_handle_t vertex);
    bool write_plant_sql(std::ostream& out, net::programming_helper_t& helper, const plate_info_t::device_info_t& info,
                         vertex_handle_t vertex);
    bool write_lpcconf_json(std::ostream& out, net::programming_helper_t& helper, const plate_info_t::device_info_t& info,
                            vertex_handle_t vertex);
    bool write_zefraconf_sql(std::ostream& out, net::programming_helper_t& helper,
                             const plate_info_t::device_info_t& info, vertex_handle_t vertex);
    bool write_server_plant_sql(std::ostream& out, net::programming_helper_t& helper,
                                const plate_info_t::device_info_t& info, vertex_handle_t vertex);
    bool write_system_sql(std::ostream& out, net::programming_helper_t& helper, const plate_info_t::device_info_t& info,
                          vertex_handle_t vertex);
    bool write_local_event_rules_sql(std::ostream& out, net::programming_helper_t& helper,
                                     const plate_info_t::device_info_t& info, vertex_handle_t vertex);
    // Writes every file of the set, in table order, into a pax tar archive compressed with
    // bzip2 into `packet`; the finished archive writer is handed back in `archive`.
    void build_config_files(std::unique_ptr<vfs::file_system_write_t>& archive, net::programming_helper_t& helper,
                            vertex_handle_t vertex, net::packet_t& packet, const plate_info_t::device_info_t& info);

    // Exchanges the account name; returns the previous one.
    std::wstring set_account(std::wstring account);

    // The master flag: non-zero on the plant's master IP panel.
    std::uint32_t is_master() const { return master_; }
    // Stores the master flag and returns the previous one (the setter of the undoable
    // value update, doc::document_t::update_ip_panel_value).
    std::uint32_t exchange_master(std::uint32_t master)
    {
        std::swap(master_, master);
        return master;
    }
    // Where a local copy of one of the panel's generated files goes: the common
    // configuration folder, "/", the panel's "ip_" text and the file name, with no
    // separator between the address and the file name.
    std::wstring get_local_file_path(const std::wstring& file_name) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // Every stored field, master_ included.
    friend bool operator==(const node_plate_ip_t& a, const node_plate_ip_t& b);

    std::wstring ip_;
    std::uint32_t ip_mode_ = 0;  // 0 static, 1 DHCP
    std::wstring account_;       // SIP user name; empty: the automatic one
    std::uint32_t call_time_ = 60;
    std::uint32_t ring_time_ = 30;
    std::uint32_t color_ = 1;      // 0 white, 1 blue
    std::uint32_t intensity_ = 1;  // 0 off .. 4 maximum
    std::uint32_t master_ = 0;
    bool make_backup_ = true;
    std::int32_t forw_time_ = 20;
    bool aux_broadcast_ = false;
    std::int32_t language_ = 9;
};

inline constexpr unsigned node_plate_ip_version = 8;

// Parameter 74: the language of a display or push-button module.
inline constexpr std::uint16_t ip_module_language_id = 74;

class node_plate_kelvane_t : public node_plate_ip_t {
public:
    class properties_t;

    node_plate_kelvane_t();
    node_plate_kelvane_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_kelvane_t(const node_plate_kelvane_t& other);
    ~node_plate_kelvane_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

class node_plate_modular_ip_t : public node_plate_ip_t {
public:
    class properties_t;

    node_plate_modular_ip_t();
    node_plate_modular_ip_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_plate_modular_ip_t(const node_plate_modular_ip_t& other);
    ~node_plate_modular_ip_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

inline constexpr unsigned node_plate_ip_variant_version = 0;

// Makes the SIP account proposed for a newly inserted IP panel unique among the plant's
// accounts (document, proposal, the panel's vertex -> the account to store). The IP-devices
// layer installs its account reservation here at start-up. Empty: the proposal is kept.
using sip_account_reservation_t =
    lz::hook_t<std::wstring(doc::document_t& document, const std::wstring& proposal, vertex_handle_t vertex)>;
sip_account_reservation_t& sip_account_reservation();

void register_ip_panel_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_plate_ip_t, "node_plate_ip_t")
LZ_EXPORT_KEY(plant::node_plate_kelvane_t, "node_plate_kelvane_t")
LZ_EXPORT_KEY(plant::node_plate_modular_ip_t, "node_plate_modular_ip_t")
BOOST_CLASS_VERSION(plant::node_plate_ip_t, 8)
BOOST_CLASS_VERSION(plant::node_plate_kelvane_t, 0)
BOOST_CLASS_VERSION(plant::node_plate_modular_ip_t, 0)

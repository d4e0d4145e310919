#pragma once
// The nodes of the receivers layer: the bus receivers (indoor units, call adapters, phone and
// bus interfaces), the Drassa switchboard, the Nuvel video distributor and the oqf-wze device.
//
//   class                            base            serialized base                  version
//   node_receiver_simple_t           physical        "node_physical_t"                0
//   node_receiver_ct_t               simple          "node_physical_t"                0
//   node_receiver_callprog_t         simple          "node_physical_t"                3
//   node_receiver_intercom_t         callprog        "node_receiver_callprog_t"       0
//   node_receiver_interc_labels_t    intercom        "node_receiver_intercom_t"       0
//   node_receiver_halvex_fenn_t      callprog        "node_receiver_callprog_t"       0
//   node_receiver_vosk_wifi_t        callprog        "node_receiver_callprog_t"       0
//   node_drassa_sb_t                 physical        "node_physical_t"                0
//   node_nuvel_t                     physical        "node_physical_t"                0
//   node_oqf_wze_t                   plate           "node_plate_t"                   0
//
// Stored elements after the base part (the element names are the file format):
//   callprog: "latch_enabled_", "address_latch_" (records of version 2 and later), "party_mode_"
//     (version 3 and later); older records load false, 0, false. Always written as version 3.
//   intercom: "intercom_"; interc_labels: "send_names_"; Halvex Fenn: "intercom_", "ip_",
//   "master_"; Vosk Wi-Fi: "intercom_", "ip_".
// A ct or callprog record starts with the physical part: the simple class adds no record of its
// own. values_ (Halvex Fenn, Vosk Wi-Fi) and data_file_ (switchboard) are never stored; a clone
// copies them. A record of a class version newer than the build's is refused.
//
// The pages, menus and programming of these classes live in receiver_pages, receiver_menus and
// receiver_programming; each declares the overrides it defines below in its class.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/serialization/version.hpp>

#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "link/packet.hpp"

namespace plant {

// Receivers without call programming ("ro300", "yr300"); the base of every receiver.
class node_receiver_simple_t : public node_physical_t {
public:
    node_receiver_simple_t();
    node_receiver_simple_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_simple_t(const node_receiver_simple_t& other);
    ~node_receiver_simple_t() override;

    vertex_data_t* clone() const override;

    // Programming (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool run_session_sequence(net::programming_helper_t& helper) override;
    // Opens the device; with `write` moves it from the address it reports to `new_address`;
    // closes it. Returns the address it reported.
    std::uint16_t program_address(net::programming_helper_t& helper, bool write, std::uint32_t new_address);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// The call-transfer interface "jqa": a second address and a forward link, no settings.
class node_receiver_ct_t : public node_receiver_simple_t {
public:
    class properties_t;

    node_receiver_ct_t();
    node_receiver_ct_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_ct_t(const node_receiver_ct_t& other);
    ~node_receiver_ct_t() override;

    vertex_data_t* clone() const override;

    // Programming (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool run_session_sequence(net::programming_helper_t& helper) override;

    // The physical test (the page's commit test).
    bool equals(const node_receiver_ct_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Receivers with a call-programming record: calls 2 and 3, the forward, the latch and the
// automatic door opener.
class node_receiver_callprog_t : public node_receiver_simple_t {
public:
    class properties_t;
    using value_list_t = std::vector<std::pair<std::string, std::string>>;

    node_receiver_callprog_t();
    node_receiver_callprog_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_callprog_t(const node_receiver_callprog_t& other);
    ~node_receiver_callprog_t() override;

    vertex_data_t* clone() const override;

    // Programming (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool run_session_sequence(net::programming_helper_t& helper) override;

    // The receiver's values kept while the program runs (Halvex Fenn and Vosk Wi-Fi only; the
    // others keep none): empties the list; appends a pair (a key may occur more than once);
    // the value of the first pair with exactly that key, empty when none.
    virtual void clear_values();
    virtual void add_value(const std::string& key, const std::string& value);
    virtual std::string get_value(const std::string& key) const;
    // The receiver's network address as text; empty for receivers without one.
    virtual std::wstring get_ip() const;

    // Physical test plus the latch, its address and the door opener.
    bool equals(const node_receiver_callprog_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool latch_enabled_ = false;
    // The bus address of the entrance panel the latch acts on (0: none).
    std::uint32_t address_latch_ = 0;
    // "Add automatic door opener".
    bool party_mode_ = false;
};

inline constexpr unsigned node_receiver_callprog_version = 3;

// Receivers with an intercom number.
class node_receiver_intercom_t : public node_receiver_callprog_t {
public:
    class properties_t;

    node_receiver_intercom_t();
    node_receiver_intercom_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_intercom_t(const node_receiver_intercom_t& other);
    ~node_receiver_intercom_t() override;

    vertex_data_t* clone() const override;

    // Programming (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool run_session_sequence(net::programming_helper_t& helper) override;
    // Writes and checks the call record (closing: the device is closed at the end).
    bool program_calls(net::programming_helper_t& helper, vertex_handle_t vertex, bool closing);

    // Exchanges the intercom number; returns the previous one (the value command's setter).
    std::uint32_t set_intercom(std::uint32_t value);

    // The callprog test plus the intercom number.
    bool equals(const node_receiver_intercom_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t intercom_ = 0;
};

// The intercom receiver that can also be sent the intercom labels ("ulw").
class node_receiver_interc_labels_t : public node_receiver_intercom_t {
public:
    class properties_t;

    node_receiver_interc_labels_t();
    node_receiver_interc_labels_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_interc_labels_t(const node_receiver_interc_labels_t& other);
    ~node_receiver_interc_labels_t() override;

    vertex_data_t* clone() const override;

    // The call record, then the intercom labels of its area when send_names_ is set
    // (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // Appends the lines "<intercom_ + 1>\t<label>\n" of the intercom receivers of the
    // receiver's area (the nearest "nuvelmulti", "nuvelmono" or "block_tarn" above it, itself
    // included); nothing without one (call_collection.cpp).
    void make_label_list(const plant_t& plant, vertex_handle_t vertex, net::packet_t& packet) const;

    // The intercom test plus the labels flag.
    bool equals(const node_receiver_interc_labels_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    bool send_names_ = false;
};

// The Halvex Fenn video receiver ("halvex_7_tarn"): master or slave of its apartment.
class node_receiver_halvex_fenn_t : public node_receiver_callprog_t {
public:
    class properties_t;

    node_receiver_halvex_fenn_t();
    node_receiver_halvex_fenn_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_halvex_fenn_t(const node_receiver_halvex_fenn_t& other);
    ~node_receiver_halvex_fenn_t() override;

    vertex_data_t* clone() const override;

    // Programming (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool run_session_sequence(net::programming_helper_t& helper) override;
    // Writes and checks the call record (closing: the device is closed at the end).
    bool program_calls(net::programming_helper_t& helper, vertex_handle_t vertex, bool closing);
    // "master-" + the type's icon for a master, then the physical device's marker.
    std::wstring get_icon(const plant_t* plant, vertex_handle_t vertex) const override;

    void clear_values() override;
    void add_value(const std::string& key, const std::string& value) override;
    std::string get_value(const std::string& key) const override;
    std::wstring get_ip() const override;

    bool is_master() const { return master_ != 0; }
    // Exchange the master flag / the intercom number; each returns the previous value.
    std::uint32_t set_master(std::uint32_t value);
    std::uint32_t set_intercom(std::uint32_t value);

    // The callprog test plus the intercom number and the master flag.
    bool equals(const node_receiver_halvex_fenn_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t intercom_ = 0;
    value_list_t values_; // never stored
    std::wstring ip_;
    // Non-zero: the apartment's master.
    std::uint32_t master_ = 0;
};

// The Vosk Wi-Fi video receiver ("vosk_wifi").
class node_receiver_vosk_wifi_t : public node_receiver_callprog_t {
public:
    class properties_t;

    node_receiver_vosk_wifi_t();
    node_receiver_vosk_wifi_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_receiver_vosk_wifi_t(const node_receiver_vosk_wifi_t& other);
    ~node_receiver_vosk_wifi_t() override;

    vertex_data_t* clone() const override;

    // Programming (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    bool run_session_sequence(net::programming_helper_t& helper) override;
    // Writes and checks the call record (closing: the device is closed at the end).
    bool program_calls(net::programming_helper_t& helper, vertex_handle_t vertex, bool closing);

    void clear_values() override;
    void add_value(const std::string& key, const std::string& value) override;
    std::string get_value(const std::string& key) const override;
    std::wstring get_ip() const override;

    std::uint32_t set_intercom(std::uint32_t value);

    // The callprog test plus the intercom number.
    bool equals(const node_receiver_vosk_wifi_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    std::uint32_t intercom_ = 0;
    value_list_t values_; // never stored
    std::wstring ip_;
};

// The Drassa switchboard ("drassa-sb") below a porter station.
class node_drassa_sb_t : public node_physical_t {
public:
    node_drassa_sb_t();
    node_drassa_sb_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_drassa_sb_t(const node_drassa_sb_t& other);
    ~node_drassa_sb_t() override;

    vertex_data_t* clone() const override;

    // Sends the switchboard its address, its block's times and its user list
    // (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // Appends the Marlo users below the vertex (not below a Marlo user) but the one at the
    // switchboard's own address (switchboard_file.cpp).
    void collect_users(const plant_t& plant, vertex_handle_t vertex,
                       std::vector<std::pair<std::uint32_t, std::wstring>>& users) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // A switchboard data file named for the next programming; never stored.
    std::wstring data_file_;
};

// The Nuvel video distributors ("nuvel", "nuvelmono", "nuvelmulti").
class node_nuvel_t : public node_physical_t {
public:
    class properties_t;

    node_nuvel_t();
    node_nuvel_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_nuvel_t(const node_nuvel_t& other);
    ~node_nuvel_t() override;

    vertex_data_t* clone() const override;

    // Sends the distributor the addresses and intercom numbers of its units
    // (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;
    // Appends, depth first below the vertex, the address of every intercom receiver (with or
    // without labels) and Marlo user, and intercom_ + 1 of every intercom receiver
    // (call_collection.cpp).
    static void collect_intercom_units(const plant_t& plant, vertex_handle_t vertex,
                                       std::vector<std::uint32_t>& addresses, std::vector<std::uint32_t>& numbers);
    // Sorts ascending and drops repeated values.
    static void sort_unique(std::vector<std::uint32_t>& values);
    // One packet FF, value (low 16 bits), 24, argument per value.
    static void send_address_list(net::programming_helper_t& helper, const std::vector<std::uint32_t>& values,
                                  std::uint8_t argument);
    // Opens the distributor, sends the addresses (argument 0), the numbers (argument 1) and
    // closes it.
    void send_unit_lists(net::programming_helper_t& helper, const std::vector<std::uint32_t>& addresses,
                         const std::vector<std::uint32_t>& numbers);

    // The physical test.
    bool equals(const node_nuvel_t& other) const;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// The oqf-wze device: an entrance-panel node of the Tarn bus.
class node_oqf_wze_t : public node_plate_t {
public:
    node_oqf_wze_t();
    node_oqf_wze_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier);
    node_oqf_wze_t(const node_oqf_wze_t& other);
    ~node_oqf_wze_t() override;

    vertex_data_t* clone() const override;
    // True, as for the Tarn panel: it takes no SIP call.
    bool lacks_sip_call() const override;
    // Sends its address, its block's times and its door time (receiver_programming.cpp).
    bool program(net::programming_helper_t& helper, vertex_handle_t vertex) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Makes sure the classes' archive registrations are linked (called by install_receivers).
void register_receiver_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_receiver_simple_t, "node_receiver_simple_t")
LZ_EXPORT_KEY(plant::node_receiver_ct_t, "node_receiver_ct_t")
LZ_EXPORT_KEY(plant::node_receiver_callprog_t, "node_receiver_callprog_t")
LZ_EXPORT_KEY(plant::node_receiver_intercom_t, "node_receiver_intercom_t")
LZ_EXPORT_KEY(plant::node_receiver_interc_labels_t, "node_receiver_interc_labels_t")
LZ_EXPORT_KEY(plant::node_receiver_halvex_fenn_t, "node_receiver_halvex_fenn_t")
LZ_EXPORT_KEY(plant::node_receiver_vosk_wifi_t, "node_receiver_vosk_wifi_t")
LZ_EXPORT_KEY(plant::node_drassa_sb_t, "node_drassa_sb_t")
LZ_EXPORT_KEY(plant::node_nuvel_t, "node_nuvel_t")
LZ_EXPORT_KEY(plant::node_oqf_wze_t, "node_oqf_wze_t")
BOOST_CLASS_VERSION(plant::node_receiver_callprog_t, 3)

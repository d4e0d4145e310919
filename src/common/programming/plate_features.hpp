#pragma once
// The feature list of an IP device: the file "features.xml" that every IP device keeps in its
// service account's home folder, one empty element per feature it has ("<aux/>",
// "<tones-io-rele/>", ...). The programming of IP devices asks which features a device has
// before it builds the device's files.
//
// Reading the list: the file is downloaded over the device's SSH session as the relative path
// "features.xml" (so from the login's home folder), at most 64 KiB; a longer file, or one that
// is not well-formed XML, counts as a list that could not be read. A feature is present when
// its empty element occurs, written exactly as in the tables of plate_features.cpp, in the
// text. The limit is not read from the file: it stays 50.
//
// The master flag does not come from the device: it is set when the plant holds an IP monitor
// master (device type "kestro_7_ip_master" or "voskel_ip_wifi_master").
//
// get_features keeps what it read in the document's cache (entries that survive changes of
// the plant) under "FEATURES-" and the vertex id in upper-case hexadecimal, so each device is
// asked once per document; a list that could not be read is not kept and is asked for again
// at the next call. The SSH session logs in with the devices' service account: the device
// settings "console-user" (by default "lumozefra"), "console-password" (the service password,
// by default the devices' own) and "console-port" (22 unless set), shared with the remote
// console (cfg::get_service_user, cfg::get_service_port, net::details::get_service_password). The device's host key is checked against the user's known-hosts file. The
// password is never logged.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ssh2 {
class session_t;
} // namespace ssh2

namespace doc {
class document_t;
} // namespace doc

namespace plant {

using vertex_handle_t = void*;

class plate_info_t {
public:
    // The feature set of an IP device, copied by value. The default has every flag set and
    // the limit 50.
    // The device's feature list, read over SFTP from the service user's home folder.
    static constexpr const char* features_file_name = "features.xml";
    // The longest list taken; a longer one counts as unreadable.
    static constexpr std::size_t features_max_bytes = 64 * 1024;

    struct features_t {
        bool basic_ = true;             // the list was read, or the default set is used
        bool aux_ = true;               // "<aux/>"
        bool asteriskmd5secret_ = true; // "<asteriskmd5secret/>"
        bool callcode_ = true;          // "<callcode/>"
        bool l3siplut_ = true;          // "<l3siplut/>"
        bool sqlite3_ = true;           // "<sqlite3/>"
        bool quibip_ = true;            // "<quibip/>"
        bool extcamera_ = true;         // "<extcamera/>"
        bool wrkipac_ = true;           // "<wrkipac/>"
        std::uint32_t limit_ = 50;
        bool videoconf_ = true;           // "<videoconf/>"
        bool master_ = true;              // the plant holds an IP monitor master
        bool tones_io_rele_ = true;       // "<tones-io-rele/>"
        bool multishortnumber_ = true;    // "<multishortnumber/>"
        bool sn_ = true;                  // "<sn/>"
        bool callmode_ = true;            // "<callmode/>"
        bool kestromasterstatic2_ = true; // "<kestromasterstatic2/>"
        bool appremotecmds_ = true;       // "<appremotecmds/>"

        bool operator==(const features_t&) const = default;
    };

    // The short feature record that get_features gives.
    struct device_info_t {
        bool read_failed = true;        // cleared by a successful read
        bool wrkipac = false;           // "<wrkipac/>"
        bool serverless = false;        // "<serverless/>"
        std::uint32_t bitmask = 50;     // the limit
        bool tones_io_rele = false;     // "<tones-io-rele/>"
        bool videoconf = false;         // "<videoconf/>"
        bool master = false;            // the plant holds an IP monitor master
        bool multishortnumber = false;  // "<multishortnumber/>"
        bool sn = false;                // "<sn/>"
        bool alphanumericcodes = false; // "<alphanumericcodes/>"
        bool callmode = true;           // "<callmode/>"
        bool kestromasterstatic2 = false; // "<kestromasterstatic2/>"
        bool appremotecmds = false;       // "<appremotecmds/>"

        bool operator==(const device_info_t&) const = default;
    };

    // Fills `out`: the default set with `sqlite3_` cleared, which is the result without a
    // session. With a session (connected, logged in) the list is downloaded and each flag set
    // to whether its element occurs; when the download or the check of the text fails,
    // `basic_`, `aux_`, `asteriskmd5secret_`, `callcode_`, `l3siplut_`, `quibip_`,
    // `extcamera_`, `videoconf_`, `tones_io_rele_`, `multishortnumber_`, `sn_`, `callmode_`,
    // `kestromasterstatic2_` and `appremotecmds_` are cleared instead. With a session,
    // `master_` follows the document's plant (cleared without a document). Never throws for
    // a list that cannot be read.
    static void read_features(features_t& out, ssh2::session_t* session, const doc::document_t* document);

    // The short feature record of the device at `vertex`, from the document's cache or, on a
    // miss, read over a new SFTP session to the device's address (see set_address_hook); a
    // record read is cached, a failed read (no address, no connection, no list) is returned
    // with `read_failed` set and not cached. `master` is taken from the plant at every call.
    // A refused password is thrown as ssh2::session_t::pass_fail_exception_t; a
    // doc::custom_exception raised while reading is thrown again as a new one with the same
    // text.
    static device_info_t get_features(doc::document_t& document, vertex_handle_t vertex);

    // The cache key of a vertex's record: "FEATURES-" and the id in upper-case hexadecimal.
    static std::wstring cache_key(std::uint32_t vertex_id);

    // The network address (dotted IPv4 text) of an IP device node; empty when the node has
    // none. The IP device classes install it at start-up; tests install their own. Without
    // a hook no device has an address. Called on the thread that asks for the features.
    using address_hook_t = std::function<std::string(const doc::document_t& document, vertex_handle_t vertex)>;
    // Installs the hook; returns the previous one.
    static address_hook_t set_address_hook(address_hook_t hook);
};

} // namespace plant

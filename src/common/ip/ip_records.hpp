#pragma once
// The stored form of the IP documents, shared by the four document classes. The node classes'
// records are defined in ip_records.cpp:
//
//   node_ossel_t      "node_physical_t", "ip_", v1 "conversation_time_" "ring_time_",
//                     v2 "aux_broadcast_", v3 "osd_lang_"; then the model fix-up on load
//   node_server_t     "node_physical_t"; v0: user "lumozefra", nothing more; v1 "username_"
//                     "password_", v2 "forw_time_" "ring_time_", v3 "make_backup_"
//   masters           "node_physical_t", "username_", "account_", v<3 "forw_time_",
//                     "ring_time_", "ip_", v1 "serial_" "progressinband_", "make_backup_"
//                     (the Voskel master is written at version 1, so with "forw_time_")
//   slaves            (from_archive_ set) "node_addressable_t", "username_", "account_",
//                     "video_hd_", v1 "serial_" "progressinband_"
//   receiver          "node_addressable_t", "username_", v1 "account_" (v0: the automatic
//                     name becomes the account), v2 "video_hd_" "progressinband_", v3
//                     "serial_", v4 "enable_remote_commands_" "transmissionAppRemoteCmdsEnable_"
//   PABX user         "node_receiver_sip_t", "trusted_", "port_", "audio_", "video_", "ip_"
//   alias             "node_addressable_t", "username_", "account_"
//   Marlo SIP user    "node_user_marlo_t", "account_"
//   porter            "node_user_marlo_t", "username_"
//   porter group      "node_user_marlo_t", "strategy_", v1 "rrmemory_timeout_", v2
//                     "enable_parallel_calls_" "transmissionCallModeEnable_"; a group read at
//                     [0xD00000, 0xD10000) moves 0x10000 higher. Saving never moves it.
// A record of a class version newer than the build's is refused with the load error.
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "core/archive_errors.hpp"
#include "core/document.hpp"

namespace doc {

inline constexpr unsigned document_ossel_version = 1;

// The body of document_ossel_t: v1 the history brought up to date then "software_version"
// (reading replaces the history), then "document_t". Document: document_ossel_t, which calls it
// from its serialize.
template <class Archive, class Document>
void serialize_document_ossel_body(Archive& ar, Document& document, const unsigned int version)
{
    using boost::serialization::make_nvp;
    stdext::check_class_version("document_ossel_t", version, document_ossel_version);
    if (version >= 1) {
        document.add_current_version();
        ar & make_nvp("software_version", document.software_version_);
    }
    ar & make_nvp("document_t", boost::serialization::base_object<document_t>(document));
}

} // namespace doc

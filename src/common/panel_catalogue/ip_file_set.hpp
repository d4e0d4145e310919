#pragma once
// The configuration file set of an IP panel: the seven files in archive order, each with its
// writer (node_plate_ip_t::file_writer_t).
#include <array>
#include <string>

#include "panel_catalogue/ip_panels.hpp"

namespace plant {

struct ip_plate_file_t {
    std::wstring name;
    node_plate_ip_t::file_writer_t writer;
};

// "Sipconf.sql", "Plant.sql", "LPCconf.json", "ZEFRAconf.sql", "ServerPlant.sql",
// "System.sql", "LocalEventRules.sql": the order of generation and of the archive.
const std::array<ip_plate_file_t, 7>& ip_plate_files();

} // namespace plant

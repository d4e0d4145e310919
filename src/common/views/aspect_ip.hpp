#pragma once
// The capability of IP device nodes (entrance panels, call servers and the like): the
// node's IP address. Reached by a dynamic cast from the node's vertex data.
#include <string>

namespace plant {

class aspect_ip_t {
public:
    virtual ~aspect_ip_t() = default;
    // The node's IP address as dotted IPv4 text; empty when not set.
    virtual std::string get_ip_address() const = 0;
};

} // namespace plant

#include "programming/password_check.hpp"

namespace net::details {

password_services_t& password_services() {
    static password_services_t services;
    return services;
}

} // namespace net::details

#include "programming/device_services.hpp"

#include "programming/clear_password.hpp"

namespace net {

void install_device_services()
{
    install_clear_password_masking();
}

} // namespace net

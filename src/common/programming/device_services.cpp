#include "programming/device_services.hpp"

#include "programming/clear_password.hpp"
#include "programming/service_pin.hpp"

namespace net {

void install_device_services()
{
    install_clear_password_masking();
    install_service_pin();
}

} // namespace net

#include "programming/device_services.hpp"

namespace net {

void install_device_services()
{
}

} // namespace net

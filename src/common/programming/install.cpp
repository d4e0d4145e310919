#include "programming/install.hpp"

#include "programming/device_services.hpp"
#include "programming/pass_proto.hpp"
#include "programming/pool_sender.hpp"

namespace net {

void install_programming()
{
    install_prog_pool_sender();
    details::install_password_services();
    install_device_services();
}

} // namespace net

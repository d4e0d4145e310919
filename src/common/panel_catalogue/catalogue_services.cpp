#include "panel_catalogue/catalogue_services.hpp"

namespace plant {

catalogue_services_t& catalogue_services()
{
    static catalogue_services_t services;
    return services;
}

} // namespace plant

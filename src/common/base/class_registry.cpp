#include "base/class_registry.hpp"

#include <cxxabi.h>

namespace lz {

bool derives_from(const std::type_info& derived, const std::type_info& base)
{
    if (derived == base)
        return true;
    // A class with one public non-virtual base at offset 0.
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&derived))
        return derives_from(*single->__base_type, base);
    // Any other class with bases: several, virtual or not public ones.
    if (const auto* several = dynamic_cast<const abi::__vmi_class_type_info*>(&derived)) {
        for (unsigned i = 0; i < several->__base_count; ++i)
            if (derives_from(*several->__base_info[i].__base_type, base))
                return true;
    }
    return false;
}

} // namespace lz

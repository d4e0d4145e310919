#pragma once
// Applies a property page as the view hosting it does and gives the text of the document
// error that stopped the apply; empty when the apply went through.
#include <string>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "devtypes/property_page.hpp"

namespace test {

inline std::wstring apply_error(doc::property_page_t& page)
{
    try {
        page.apply();
    } catch (const doc::document_exception_t& e) {
        return from_utf8(e.what());
    }
    return std::wstring();
}

} // namespace test

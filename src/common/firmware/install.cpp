#include "firmware/install.hpp"

#include "firmware/register_compiler.hpp"
#include "panel_catalogue/catalogue_services.hpp"

namespace plant {

void install_firmware()
{
    // Video panels' on-screen text: the compiled register image of the panel's text.
    catalogue_services().make_osd_text_image = [](std::vector<std::uint8_t>& image, const std::wstring& text) {
        image = vm::make_osd_text_image(text);
    };
}

} // namespace plant

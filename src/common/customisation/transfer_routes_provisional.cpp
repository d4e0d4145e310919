// Provisional routes of the transfer dialogs: the direct serial route only. The full routes
// (transfer_routes.cpp) replace this file.
#include "customisation/transfer_dialogs.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "link/device_stacks.hpp"
#include "link/protocol.hpp"
#include "shell/config.hpp"

namespace gui {

void transfer_dialog_base_t::start_download()
{
    const traits_t& t = traits();
    for (const file_row_t& row : t.files)
        if (remembered_path(row.path).empty()) {
            finish_transfer(t.missing_path_text);
            return;
        }
    try {
        start_exchange(net::make_framed_serial_protocol(cfg::get_config()->port));
    } catch (const std::exception& e) {
        msg_box_t(mb_ok_e) << from_utf8(e.what());
    }
    start_tick();
}

void transfer_dialog_base_t::wait_for_restart()
{
    finish_transfer(translate_string(L"The selected object cannot be updated in this way."));
}

} // namespace gui

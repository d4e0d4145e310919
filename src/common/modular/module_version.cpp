#include "modular/module_version.hpp"

#include "base/text.hpp"
#include "link/device_stacks.hpp"
#include "link/protocol.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/main_window.hpp"

#include <exception>
#include <utility>

namespace net {

namespace modular_version {

namespace {
constexpr std::uint8_t request_bytes[] = {0x02, 0x01, 0x05};
constexpr std::uint8_t reply_head = 0x02;
constexpr std::uint8_t reply_kind = 0x06;
constexpr std::uint32_t reply_min_size = 4;
} // namespace

packet_t make_request()
{
    packet_t out;
    for (std::uint8_t b : request_bytes)
        out << u8_t(b);
    return out;
}

bool parse_reply(const packet_t& reply, std::wstring& version)
{
    if (reply.size() < reply_min_size || reply[0] != reply_head || reply[2] != reply_kind)
        return false;
    std::string text;
    for (std::uint32_t i = 3; i < reply.size() && reply[i] != 0; ++i)
        text.push_back(static_cast<char>(reply[i]));
    version = from_utf8(text);
    return true;
}

} // namespace modular_version

dialog_modular_version_t::dialog_modular_version_t(gui::widget_factory_t* parent)
    : gui::dialog_thread_base_t(parent), status_(translate(L"Connecting to device")), button_(translate(L"Cancel"))
{
}

dialog_modular_version_t::~dialog_modular_version_t()
{
    // The worker may be opening the stack: let it finish, then nothing of ours runs on the
    // reader any more before the members go.
    end_worker();
    release_stack();
}

void dialog_modular_version_t::release_stack()
{
    std::shared_ptr<protocol_t> stack;
    {
        std::lock_guard lock(mutex_);
        stack = std::move(stack_);
    }
    if (!stack)
        return;
    // Returns once a reply being delivered has left on_reply.
    stack->set_upper(std::unique_ptr<channel_t>());
    join_protocol_threads(stack);
}

void dialog_modular_version_t::build_content(gui::container_t& c)
{
    c << gui::size(288, 52) << status_ << gui::newline << gui::size(78, 28) << gui::mode(1) << button_ << gui::newline;
    button_->set_callback([this] { on_cancel(); });
    post_to_worker([this] { connect_and_ask(); });
}

void dialog_modular_version_t::set_status_text(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void dialog_modular_version_t::show_result(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
        if (button_.widget)
            button_->set_text(translate(L"Close"));
    });
}

void dialog_modular_version_t::connect_and_ask()
{
    try {
        const std::wstring port = cfg::get_config()->port;
        std::shared_ptr<protocol_t> stack = make_device_protocol(port);
        {
            std::lock_guard lock(mutex_);
            stack_ = stack;
        }
        stack->set_upper(new details::channel_mem_fun_t<dialog_modular_version_t>(
            this, &dialog_modular_version_t::on_reply));
        stack->send(modular_version::make_request());
    } catch (const std::exception& e) {
        set_status_text(from_utf8(e.what()));
    }
}

void dialog_modular_version_t::on_reply(const packet_t& packet)
{
    std::wstring version;
    if (modular_version::parse_reply(packet, version))
        show_result(format_t(translate(L"Firmware version is %1")) % version);
}

void dialog_modular_version_t::on_cancel()
{
    end_worker();
    end(0);
}

void show_modular_version()
{
    dialog_modular_version_t dialog(gui::dialog_parent());
    dialog.show_modal();
}

void install_modular_version()
{
    gui::main_window_commands().add(gui::window_command::modular_version,
                                    [](const gui::window_command_context_t&) { show_modular_version(); });
}

} // namespace net

#include "firmware/corvane_dialogs.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"
#include "link/serial_port.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"

namespace gui {

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t command_kind = 0xFF;
constexpr std::uint8_t data_kind = 0xFD;
constexpr std::uint8_t enter_code = 0x3B;
constexpr std::uint8_t block_start_code = 0x3D;
constexpr std::uint8_t block_end_code = 0x18;
constexpr std::uint8_t erase_code = 0x3E;
constexpr std::uint8_t version_code = 0x3F;
constexpr std::uint8_t end_code = 0x1B;
constexpr int block_words = 16;
constexpr int attempts = 4;
constexpr int slow_speed = 7;  // 1200 bit/s
constexpr int fast_speed = 2;  // 38400 bit/s

} // namespace

std::uint16_t crc16_xmodem(const std::uint8_t* bytes, std::size_t count)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<std::uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

net::packet_t find_corvane_frame(const net::packet_t& bytes)
{
    net::packet_t payload;
    if (bytes.size() < 6)
        return payload;
    for (std::uint32_t i = 0; i + 5 < bytes.size(); ++i) {
        if (bytes[i] != command_kind)
            continue;
        const std::uint8_t sum = static_cast<std::uint8_t>(bytes[i + 1] + bytes[i + 2] + bytes[i + 3] + bytes[i + 4]);
        if (sum == bytes[i + 5]) {
            payload.append_bytes(bytes.data() + i + 1, 4);
            return payload;
        }
    }
    return payload;
}

// ---- base --------------------------------------------------------------------------------------------

dialog_corvane_base_t::dialog_corvane_base_t(widget_factory_t* parent, net::details::programming_clock_t& clock)
    : dialog_thread_base_t(parent), clock_(clock), status_(translate(L"Connecting to device")),
      button_(translate(L"Cancel"))
{
}

dialog_corvane_base_t::~dialog_corvane_base_t()
{
    end_worker();
}

void dialog_corvane_base_t::build_content(container_t& c)
{
    c << size(288, 52) << status_ << newline;
    if (!gauge_)
        gauge_ = c.factory().make_progress();
    c << height(26) << gauge_ << newline;
    c << size(78, 28) << mode(1) << button_ << newline;
    button_->set_callback([this] { on_close(); });
    post_to_worker([this] { connect(); });
}

bool dialog_corvane_base_t::refuse_close()
{
    // The close box acts as the button: the block being sent finishes, nothing follows.
    stop_worker();
    return false;
}

void dialog_corvane_base_t::on_close()
{
    end_worker();
    end(result());
}

void dialog_corvane_base_t::set_status(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void dialog_corvane_base_t::finish(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
        if (gauge_)
            gauge_->show(false);
        if (button_.widget)
            button_->set_text(translate(L"Close"));
    });
}

void dialog_corvane_base_t::post_gauge(int remaining)
{
    post_to_gui([this, remaining] {
        if (gauge_)
            gauge_->set_value(remaining, translate(L"Transferring"), status_.widget);
    });
}

void dialog_corvane_base_t::send_frame(net::serial_port_t& port, std::uint8_t kind, const std::uint8_t payload[4])
{
    const std::uint8_t frame[6] = {kind, payload[0], payload[1], payload[2], payload[3],
                                   static_cast<std::uint8_t>(payload[0] + payload[1] + payload[2] + payload[3])};
    port.write(frame, sizeof frame);
    clock_.sleep_ms(1);
}

void dialog_corvane_base_t::send_command(net::serial_port_t& port, std::uint16_t value, std::uint8_t code)
{
    const std::uint8_t payload[4] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 0x7F, code};
    send_frame(port, command_kind, payload);
}

net::packet_t dialog_corvane_base_t::read_reply(net::serial_port_t& port)
{
    net::packet_t bytes;
    const std::uint64_t start = clock_.now_ms();
    while (clock_.now_ms() - start < 2000) {
        port.read(bytes);
        net::packet_t reply = find_corvane_frame(bytes);
        if (!reply.empty())
            return reply;
    }
    return net::packet_t();
}

void dialog_corvane_base_t::connect()
{
    post_to_gui([this] {
        if (gauge_)
            gauge_->show(false);
    });
    try {
        const std::wstring port_name = cfg::get_config()->port;
        net::packet_t reply;
        {
            std::unique_ptr<net::serial_port_t> port = net::serial_port_t::open(port_name, true);
            port->open(slow_speed, false, 0);
            send_command(*port, 0x0F00, enter_code);
            reply = read_reply(*port);
        }
        if (reply.empty()) {
            finish(translate(L"No reply."));
            return;
        }
        if (reply[3] != '<') {
            finish(translate(L"Wrong reply."));
            return;
        }
        set_status(translate(L"Connection established"));
        clock_.sleep_ms(5000);
        session_ = net::serial_port_t::open(port_name, true);
        session_->open(fast_speed, false, 0);
        post_to_gui([this] {
            if (gauge_)
                gauge_->show(true);
        });
        run_operation();
    } catch (const std::exception& e) {
        set_status(from_utf8(e.what()));
    }
}

// ---- version ---------------------------------------------------------------------------------------------

dialog_corvane_version_t::~dialog_corvane_version_t()
{
    end_worker();
}

void dialog_corvane_version_t::run_operation()
{
    try {
        set_status(translate(L"Requesting version"));
        send_command(*session(), 0, version_code);
        const net::packet_t reply = read_reply(*session());
        if (reply.empty()) {
            finish(translate(L"No reply to request."));
            return;
        }
        if (reply[2] == 127 && reply[3] == 64) {
            const std::wstring version = std::to_wstring(reply[0] >> 4) + L"." + std::to_wstring(reply[0] & 0x0F) + L"." +
                                         std::to_wstring(reply[1]);
            send_command(*session(), 0, end_code);
            finish(std::wstring(translate(L"Firmware version:")) + L" " + version);
            return;
        }
        finish(translate(L"Unknown reply"));
    } catch (const std::exception& e) {
        finish(from_utf8(e.what()));
    }
}

// ---- capsa -----------------------------------------------------------------------------------------------

dialog_corvane_capsa_t::dialog_corvane_capsa_t(widget_factory_t* parent, std::string capsa, int address,
                                               net::details::programming_clock_t& clock)
    : dialog_corvane_base_t(parent, clock), capsa_(std::move(capsa)), address_(address)
{
    if (capsa_.empty())
        doc::throw_document_exception(translate_string(L"No capsa data to send."));
    while (capsa_.size() % 4 != 0)
        capsa_.push_back(' ');
    remaining_ = static_cast<int>(capsa_.size());
    // Only the low 16 bits of a block's address travel: a capsa beyond them would overwrite
    // the start of the flash.
    if (address_ < 0 || static_cast<long long>(address_) + remaining_ > 0xFFFF)
        doc::throw_document_exception(translate_string(L"Image too large!"));
}

dialog_corvane_capsa_t::~dialog_corvane_capsa_t()
{
    end_worker();
}

void dialog_corvane_capsa_t::run_operation()
{
    post_to_worker([this] { send_block(); });
    try {
        set_status(translate(L"Erasing memory"));
        send_command(*session(), 0, erase_code);
        clock().sleep_ms(2000);
        set_status(translate(L"Transfer in progress"));
    } catch (const std::exception& e) {
        set_status(from_utf8(e.what()));
    }
}

void dialog_corvane_capsa_t::send_block()
{
    try {
        post_gauge(remaining_);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(capsa_.data());
        for (int attempt = 0; attempt < attempts; ++attempt) {
            int r = remaining_;
            send_command(*session(), static_cast<std::uint16_t>(address_ + r), block_start_code);
            const int top = r;
            for (int word = 0; word < block_words && r > 0; ++word) {
                r -= 4;
                send_frame(*session(), data_kind, bytes + r);
                clock().sleep_ms(5);
            }
            send_command(*session(), crc16_xmodem(bytes + r, static_cast<std::size_t>(top - r)), block_end_code);
            const net::packet_t reply = read_reply(*session());
            if (reply.empty()) {
                finish(translate(L"No reply to data."));
                return;
            }
            if (reply[1] == 1) {
                remaining_ = r;
                if (remaining_ > 0) {
                    post_to_worker([this] { send_block(); });
                    return;
                }
                pending_ = 0;
                send_command(*session(), 0, end_code);
                finish(translate(L"Transfer complete"));
                return;
            }
        }
        finish(translate(L"Transfer interrupted... too many errors!"));
    } catch (const std::exception& e) {
        finish(from_utf8(e.what()));
    }
}

void show_corvane_version()
{
    dialog_corvane_version_t dialog(dialog_parent());
    dialog.show_modal();
}

} // namespace gui

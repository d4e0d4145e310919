#include "firmware/isp_dialog.hpp"

#include <cstdio>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "firmware/isp_lpc.hpp"
#include "shell/dialog_general.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

namespace gui {

namespace {

const wchar_t* const speed_texts[] = {L"115200", L"57600", L"38400", L"19200", L"9600", L"4800", L"2400", L"1200"};

std::wstring hex8(std::uint32_t value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%08X", value);
    return buffer;
}

template <class W>
void enable(W* widget, bool on)
{
    if (auto* visible = dynamic_cast<aspect_visible_t*>(widget))
        visible->enable(on);
}

} // namespace

dialog_in_system_programming_t::dialog_in_system_programming_t(widget_factory_t* parent, net::details::programming_clock_t& clock)
    : dialog_thread_base_t(parent), clock_(clock), select_(translate(L"Select")),
      address_label_(translate(L"Address:")), start_(translate(L"Start")), cancel_(translate(L"Cancel"))
{
}

dialog_in_system_programming_t::~dialog_in_system_programming_t()
{
    // A transfer finishing its block uses the members: it ends before they go.
    cancel_flag_.exchange(1);
    end_worker();
}

void dialog_in_system_programming_t::build_content(container_t& c)
{
    c.factory().set_title(translate(L"FW update"));
    label_slot_t port_label(translate(L"Serial port:"));
    label_slot_t speed_label(translate(L"Speed:"));
    label_slot_t file_label(translate(L"File:"));
    label_slot_t application_label(translate(L"Application:"));
    c << size(144, 14) << port_label << width(216) << port_ << newline;
    c << width(144) << speed_label << width(216) << speed_ << newline;
    c << width(144) << file_label << width(138) << file_ << size(78, 14) << select_ << newline;
    c << width(144) << application_label << width(216) << application_ << newline;
    c << width(144) << address_label_ << width(216) << address_ << newline;
    if (!gauge_)
        gauge_ = c.factory().make_progress();
    c << width(144) << status_ << width(216) << gauge_ << newline;
    c << size(78, 28) << start_ << cancel_ << newline;

    cancel_->set_callback([this] { on_cancel(); });
    start_->set_callback([this] { on_start(); });
    select_->set_callback([this] { on_select(); });
    application_->set_callback([this] { on_application_changed(); });

    net::serial_port_t::list_ports(ports_);
    for (int i = 0; i < static_cast<int>(ports_.size()); ++i)
        port_->append(ports_[static_cast<std::size_t>(i)].friendly_name, i);
    for (int i = 0; i < 8; ++i)
        speed_->append(speed_texts[i], i);
    for (std::size_t i = 0; i < net::isp::application_count; ++i)
        application_->append(net::isp::application_table[i].description, static_cast<int>(i));
    show_options();
    on_application_changed();
    post_to_gui([this] {
        if (gauge_)
            gauge_->show(false);
    });
}

bool dialog_in_system_programming_t::refuse_close()
{
    // The close box is Cancel: a running transfer stops at its next block.
    cancel_flag_.exchange(1);
    return false;
}

void dialog_in_system_programming_t::show_options()
{
    const net::isp::options_t& options = net::isp::get_options();
    for (std::size_t i = 0; i < ports_.size(); ++i)
        if (ports_[i].port_name == options.port)
            port_->select(static_cast<int>(i));
    speed_->select_value(options.speed);
    file_->set_text(options.file);
    address_->set_text(hex8(options.address));
    application_->select(-1); // chosen again (or guessed from the file) every time
}

void dialog_in_system_programming_t::apply_options()
{
    net::isp::options_t& options = net::isp::get_options();
    const int port = port_->get_selected_index();
    if (port >= 0 && port < static_cast<int>(ports_.size()))
        options.port = ports_[static_cast<std::size_t>(port)].port_name;
    if (speed_->get_selected_index() >= 0)
        options.speed = speed_->get_selected_value();
    options.file = file_->get_text();
    options.address = parse_unsigned(address_->get_text(), 16);
    const int row = application_->get_selected_index();
    options.application = row >= 0 && row < static_cast<int>(net::isp::application_count)
                              ? &net::isp::application_table[row]
                              : nullptr;
}

void dialog_in_system_programming_t::on_application_changed()
{
    const int row = application_->get_selected_index();
    const bool chosen = row >= 0 && row < static_cast<int>(net::isp::application_count);
    // No run without an application: its chip decides the protocol.
    enable(start_.widget, chosen);
    if (!chosen) {
        enable(address_.widget, false);
        return;
    }
    const std::uint32_t address = net::isp::application_table[row].address;
    const bool typed = address == 0xFFFFFFFFu;
    enable(address_.widget, typed);
    enable(address_label_.widget, typed);
    address_->set_text(hex8(typed ? 0 : address));
}

void dialog_in_system_programming_t::on_select()
{
    const std::wstring path = vfs::choose_file(true, vfs::make_file_filter(translate(L"BIN file"), L".bin", true), L"");
    if (path.empty())
        return;
    file_->set_text(path);
    if (!application_->get_text().empty())
        return; // the user's choice stays
    const std::wstring name = stdext::to_upper_ascii(vfs::get_file_name(path));
    for (std::size_t i = 0; i < net::isp::application_count; ++i)
        if (name.find(net::isp::application_table[i].tag) != std::wstring::npos) {
            application_->select(static_cast<int>(i));
            on_application_changed();
            return;
        }
}

void dialog_in_system_programming_t::on_start()
{
    apply_options();
    if (gauge_)
        gauge_->start();
    const net::isp::options_t options = net::isp::get_options();
    if (options.file.empty()) {
        msg_box_t box;
        box << translate(L"No file specified.");
        box.show();
        return;
    }
    if (!options.application)
        return;
    if (gauge_)
        gauge_->show(true);
    cancel_->set_text(translate(L"Cancel"));
    enable(start_.widget, false);
    cancel_flag_.exchange(0);
    left_incomplete_ = false;
    post_to_worker([this, options] { run(options); });
}

void dialog_in_system_programming_t::set_status(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (status_.widget)
            status_->set_text(text);
    });
}

void dialog_in_system_programming_t::run(net::isp::options_t options)
{
    net::isp::run_state_t state;
    const auto progress = [this](int remaining) {
        post_to_gui([this, remaining] {
            if (gauge_)
                gauge_->set_value(remaining, translate(L"Transferring"), status_.widget);
        });
    };
    try {
        bool complete;
        if (options.application->chip == &net::isp::stm32) {
            net::isp::stm32_t session(options, clock_);
            complete = session.program(progress, &cancel_flag_, &state);
        } else {
            complete = net::isp::program_lpc(options, progress, &cancel_flag_, &state, clock_);
        }
        if (complete)
            set_status(translate(L"All done"));
        else
            left_incomplete_ = state.touched;
    } catch (const std::exception& e) {
        std::wstring text = from_utf8(e.what());
        if (state.touched)
            text += L"\n" + net::isp::incomplete_image_text();
        set_status(text);
    }
    post_to_gui([this] {
        if (gauge_)
            gauge_->show(false);
        cancel_->set_text(translate(L"Close"));
        enable(start_.widget, application_->get_selected_index() >= 0);
    });
}

void dialog_in_system_programming_t::on_cancel()
{
    cancel_flag_.exchange(1);
    end(0);
}

void show_in_system_programming()
{
    dialog_in_system_programming_t dialog(dialog_parent());
    dialog.show_modal();
    dialog.wait_for_run();
    if (dialog.left_incomplete()) {
        msg_box_t box;
        box << net::isp::incomplete_image_text();
        box.show();
    }
}

} // namespace gui

#include "discovery/device_detection.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "gui/container.hpp"
#include "discovery/detection_exchange.hpp"
#include "gui/formatter.hpp"
#include "link/error_detail.hpp"
#include "link/protocol.hpp"
#include "link/trace_log.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "programming/announcements.hpp"
#include "programming/connect_failure.hpp"
#include "shell/dialog_general.hpp"

namespace net {
namespace details {

namespace {

detected_device_t detection_device_of(const announcement_t& announcement, bool tarn_bus)
{
    return {detected_type_key(static_cast<int>(announcement.family), tarn_bus), announcement.text};
}

// A channel into the searching window.
class detection_channel_t : public channel_t {
public:
    explicit detection_channel_t(dialog_discovering_t* dialog) : dialog_(dialog) {}
    void deliver(const packet_t& packet) override { dialog_->on_answer(packet); }

private:
    dialog_discovering_t* dialog_;
};

} // namespace

void mark_detection_secrets(trace_record_t& record)
{
    namespace d = detection;
    const std::vector<std::uint8_t>& b = record.bytes;
    if (record.direction == trace_direction_t::note || b.size() != 2 + d::tarn_size || b[0] != d::selector ||
        b[1] != d::answer_kind || b[2] != d::tarn_code_part)
        return;
    if (b[5] == d::code_part_mark || b[5] == d::code_24_mark)
        record.mark_secret(3, 2);
    if (b[5] == d::code_24_mark)
        record.mark_secret(6, 1);
}

std::wstring detected_type_key(int family, bool tarn_bus)
{
    if (doc::device_type_info_t* type = doc::find_device_type_by_product_code(family))
        return type->get_type_key();
    return tarn_bus ? doc::typeinfo::unknown_tarn : doc::typeinfo::unknown;
}

detected_device_t describe_link_device(std::uint32_t address)
{
    if ((address >> 24) != 0)
        return {detected_type_key(static_cast<int>(tarn_family(address)), true), tarn_identifier_text(address)};
    // A Plim device named by its identification alone: no announced value, no decimal mark.
    return {detected_type_key(static_cast<int>(plim_family(address, 0, 0)), false), plim_identifier_text(address, 0)};
}

// ---- detection_decoder_t -----------------------------------------------------------------------

std::optional<detected_device_t> detection_decoder_t::take(const std::uint8_t* data, std::size_t size)
{
    const packet_t packet(data, static_cast<std::uint32_t>(size));
    if (size == plim_announcement_size) {
        const announcement_t plim = decode_plim_announcement(packet);
        if (plim.kind == announcement_e::plim_identifier)
            return detection_device_of(plim, false);
        return std::nullopt;
    }
    const announcement_t tarn = decode_tarn_announcement(packet);
    if (tarn.kind == announcement_e::tarn_identifier)
        return detection_device_of(tarn, true);
    if (tarn.is_code() && codes_.take(tarn)) {
        detected_device_t badge{doc::typeinfo::badge_user, codes_.code()};
        codes_.clear();
        return badge;
    }
    return std::nullopt;
}

// ---- dialog_discovering_t ----------------------------------------------------------------------

dialog_discovering_t::dialog_discovering_t(doc::document_t& document, gui::widget_factory_t* parent)
    : gui::dialog_thread_t(parent, &document), document_(document)
{
}

dialog_discovering_t::~dialog_discovering_t()
{
    end_worker();
    timer_.cancel_timer();
    release_link();
}

void dialog_discovering_t::release_link()
{
    if (service_)
        service_->set_upper(std::unique_ptr<channel_t>());
    service_.reset();
    connection_.reset();
}

void dialog_discovering_t::start(gui::container_t& container, void*)
{
    using namespace gui;
    status_.caption = translate(L"Connecting to plant...");
    stop_.caption = translate(L"Stop");
    cancel_.caption = translate(L"Cancel");
    list_ = container.factory().make_list();
    list_->add_column(translate(L"Device"), 160);
    list_->add_column(translate(L"Identifier"), 128);
    container << push_context << size(288, 26) << status_ << newline << size(288, 160) << list_ << newline
              << size(78, 28) << stop_ << mode(2) << cancel_ << newline << pop_context;
    stop_->set_callback([this] { end(result_stopped); });
    cancel_->set_callback([this] { end(result_cancelled); });
    stop_->enable(false);
    run(container.factory());
}

bool dialog_discovering_t::refuse_close()
{
    end(result_cancelled);
    return true;
}

std::wstring dialog_discovering_t::status() const { return status_.widget ? status_->get_text() : std::wstring(); }

void dialog_discovering_t::run(gui::widget_factory_t& factory)
{
    try {
        connection_ = document_.connect();
        if (!connection_) {
            fail(cannot_connect_text(std::wstring(), no_link_cause()));
            return;
        }
        std::shared_ptr<protocol_t> selector = make_chainer(make_selector(detection::selector), connection_);
        service_ = make_service_protocol(selector, [this](std::shared_ptr<protocol_t> stack, std::uint32_t address) {
            on_device_found(std::move(stack), address);
        });
        service_->set_upper(std::make_unique<detection_channel_t>(this));
        timer_.start_timer(factory, [this] { on_connect_timeout(); }, connect_timeout_ms);
    } catch (const std::exception& e) {
        fail(cannot_connect_text(std::wstring(), open_failure_cause(e)));
    }
}

void dialog_discovering_t::on_connect_timeout()
{
    timer_.cancel_timer();
    if (identified_)
        return;
    fail(cannot_connect_text(std::wstring(), silent_link_cause(connection_.get(), connect_timeout_ms)));
}

void dialog_discovering_t::fail(const std::wstring& text)
{
    timer_.cancel_timer();
    release_link();
    if (status_.widget) {
        status_->set_text(text);
        // The reason may take more lines than the status row: the window grows to show it.
        gui::fit_label_height(container(), *status_.widget);
    }
    if (stop_.widget)
        stop_->show(false);
    if (cancel_.widget)
        cancel_->set_text(translate(L"Close"));
}

void dialog_discovering_t::on_device_found(std::shared_ptr<protocol_t> stack, std::uint32_t address)
{
    if (identified_.exchange(true))
        return;
    post_to_gui([this, stack, address] {
        timer_.cancel_timer();
        if (!service_)
            return; // failed meanwhile
        status_->set_text(translate(L"Searching devices..."));
        stop_->enable(true);
        add_found(describe_link_device(address));
        try {
            const std::vector<std::uint8_t> request = detection::make_request();
            // The service stack puts the selector in front itself.
            stack->send(packet_t(request.data() + 1, static_cast<std::uint32_t>(request.size() - 1)));
        } catch (const std::exception& e) {
            fail(from_utf8(e.what()));
        }
    });
}

void dialog_discovering_t::on_answer(const packet_t& packet)
{
    if (packet.size() < 2 || packet[0] != detection::answer_kind)
        return;
    std::optional<detected_device_t> device;
    {
        std::lock_guard<std::mutex> lock(decoder_mutex_);
        device = decoder_.take(packet.data() + 1, packet.size() - 1);
    }
    if (device)
        post_to_gui([this, found = *device] { add_found(found); });
}

void dialog_discovering_t::add_found(const detected_device_t& device)
{
    if (!seen_.insert({device.type, stdext::to_upper_ascii(device.identifier)}).second)
        return;
    found_.push_back(device);
    std::wstring name = device.type;
    doc::device_type_factory_t factory = nullptr;
    if (doc::find_device_type(device.type, factory) && factory)
        if (doc::device_type_info_t* type = factory())
            name = type->get_display_name();
    if (list_)
        list_->add_row({name, device.identifier}, static_cast<int>(found_.size() - 1));
}

} // namespace details

bool run_device_detection(doc::document_t& document, const detection_callback_t& callback)
{
    std::vector<detected_device_t> found;
    {
        details::dialog_discovering_t dialog(document, gui::dialog_parent());
        if (dialog.show_modal() != details::dialog_discovering_t::result_stopped)
            return false;
        found = dialog.found();
    }
    if (callback)
        for (const detected_device_t& device : found)
            callback(device);
    return true;
}

} // namespace net

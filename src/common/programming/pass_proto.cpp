#include "programming/pass_proto.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "link/error_detail.hpp"
#include "link/packet_istream.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/wire.hpp"
#include "programming/plant_password.hpp"
#include "programming/plim_layers.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/session.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/encryption.hpp"
#include "shell/options.hpp"

#include <stdexcept>

namespace net::details {

namespace {

// The host of the check's programming helper.
struct check_host_t {
    const password_check_request_t* request;
    const plant::plant_t& get_plant() const { return request->document->plant_; }
    doc::document_t& get_document() const { return *request->document; }
    void log_line(const std::wstring& text) { set_status(text); }
    void set_status(const std::wstring& text) {
        if (request->host != nullptr)
            request->host->set_status(text);
    }
};

struct check_host_holder_t {
    explicit check_host_holder_t(const password_check_request_t& request) : host{&request} {}
    check_host_t host;
};

class check_helper_t : private check_host_holder_t, public programming_helper_imp_t<check_host_t> {
public:
    check_helper_t(const password_check_request_t& request, std::shared_ptr<protocol_t> stack,
                   programming_clock_t& clock)
        : check_host_holder_t(request), programming_helper_imp_t<check_host_t>(host, std::move(stack),
                                                                               clock) {}
    void post_to_gui(std::function<void()> call) override {
        if (host.request->host != nullptr)
            host.request->host->post_to_gui(std::move(call));
    }
    void post_to_session(std::function<void()> call) override {
        if (host.request->host != nullptr)
            host.request->host->set_on_all_done(std::move(call));
    }
    programming_options_t get_link_settings() const override {
        return host.request->mode != nullptr ? *host.request->mode->get_options() : programming_options_t{};
    }
};

} // namespace

// ---- protocol_plim_t ------------------------------------------------------------------------

void protocol_plim_t::send(const packet_t& packet) {
    packet_t out;
    out << le32_t(l3_address_);
    out.append(packet);
    send_lower(out);
}

void protocol_plim_t::receive(const packet_t& packet) {
    std::uint32_t address = 0;
    if (packet.size() < 4 || (packet_istream_t(packet).read_u32(address), address != l3_address_))
        return;
    send_upper(packet_t(packet.data() + 4, packet.size() - 4));
}

// ---- pass_proto_t ---------------------------------------------------------------------------

class pass_proto_t::service_channel_t : public channel_t {
public:
    explicit service_channel_t(reply_queue_t& queue) : queue_(queue) {}
    void deliver(const packet_t& packet) override {
        if (packet.size() >= 5 &&
            (packet.data()[0] == wire::service_answer || packet.data()[0] == wire::service_announce))
            queue_.push(packet);
    }

private:
    reply_queue_t& queue_;
};

pass_proto_t::pass_proto_t(const password_check_request_t& request, std::uint32_t identify_ms,
                           programming_clock_t& clock)
    : request_(request), identify_ms_(identify_ms), clock_(&clock), identities_(clock) {}

pass_proto_t::~pass_proto_t() {
    // No identification is delivered into a handler that is gone.
    if (service_)
        service_->unhook_upper(service_channel_);
}

password_check_e pass_proto_t::fail(const std::wstring& text) {
    const std::wstring message = append_error_detail(text);
    // The diagnostic file holds the failure with the traffic that led to it, as for every step.
    session_imp_t::trace_note(message);
    if (request_.host != nullptr)
        request_.host->add_message(message, request_.password_node);
    return password_check_e::failed_e;
}

password_check_e pass_proto_t::fail(const std::wstring& text, const std::wstring& cause) {
    return fail(password_failure_text(*request_.document, request_.password_node, text, cause));
}

bool pass_proto_t::identify() {
    multiplexer_ = make_multiplexer();
    stack_ = make_chainer(multiplexer_, stack_);
    service_ = multiplexer_->branch(wire::selector_service);
    auto channel = std::make_unique<service_channel_t>(identities_);
    service_channel_ = channel.get();
    service_->set_upper(std::move(channel));
    const std::uint8_t identify[] = {wire::service_identify};
    service_->send(packet_t(identify, sizeof identify));
    packet_t answer;
    if (!identities_.pop(answer, identify_ms_))
        return false;
    packet_istream_t in(answer);
    in.read_u8();
    in.read_u32(connected_);
    return true;
}

password_check_e pass_proto_t::verify(const std::shared_ptr<protocol_t>& stack) {
    if (request_.host != nullptr)
        request_.host->set_status(translate(L"Verifying credentials"));
    // A serial plant has no server: the step is the plant password's check on the node.
    const std::wstring failed = translate(L"Plant password check failed");
    try {
        check_helper_t helper(request_, stack, *clock_);
        if (verify_plant_password(helper, *request_.document, request_.password_node))
            return password_check_e::passed_e;
    } catch (const timeout_exception_t&) {
        // Nothing answered for the node's identifier while the link reaches another device:
        // the identifier on the node's page is not that of the device connected.
        const std::wstring silent = translate(L"the device did not answer (No reply): is its identifier right and the "
                                              L"device on the bus?");
        // On the Plim bus the node answered its address query already: it is on the bus.
        if (const std::wstring wrong = node_found_ ? std::wstring() : wrong_device_text(); !wrong.empty())
            return fail(failed, wrong + L"; " + silent);
        return fail(failed, silent);
    } catch (const tarn_data_refused_t& refused) {
        // The device answered each chunk and refused it: the plant password's data, not a link.
        const std::wstring cause =
            refused.times_in_row() == 1
                ? std::wstring(translate(L"the device refused the plant password data"))
                : static_cast<std::wstring>(format_t(translate(L"the device refused the plant password data %1 times in "
                                                               L"a row (Too many errors)")) %
                                            std::to_wstring(refused.times_in_row()));
        if (const std::wstring wrong = node_found_ ? std::wstring() : wrong_device_text(); !wrong.empty())
            return fail(failed, wrong + L"; " + cause);
        return fail(failed, cause);
    } catch (const std::exception& error) {
        return fail(failed, from_utf8(error.what()));
    }
    // No one is there to type another password: the run ends naming the device.
    if (is_unattended_run())
        return fail(translate(L"Password mismatch"),
                    translate(L"the device refused the plant password; an unattended run asks for no other one"));
    return password_check_e::ask_again_e;
}

std::wstring pass_proto_t::wrong_device_text() const {
    const auto& node = request_.document->plant_.data(request_.password_node);
    std::uint32_t expected = 0;
    if (!parse_identifier(node.get_identifier(), expected))
        return std::wstring();
    // Compared as the bus names devices: on the Plim bus by the low 24 bits.
    const std::uint32_t mask = (connected_ >> 24) != 0 ? 0xFFFFFFFFu : 0xFFFFFFu;
    if ((expected & mask) == (connected_ & mask))
        return std::wstring();
    return format_t(translate(L"You are connected to the wrong device (ID %1 instead of %2)")) %
           format_number(connected_, 16, 8) % node.get_identifier();
}

password_check_e pass_proto_t::run() {
    doc::document_t& document = *request_.document;
    std::uint32_t node_identifier = 0;
    if (!parse_identifier(document.plant_.data(request_.password_node).get_identifier(), node_identifier))
        return fail(translate(L"Cannot contact master plant, identifier missing?"),
                    translate(L"no identifier - collect it or type it on its page"));

    const std::wstring no_master = translate(L"Cannot connect to plant master.");
    try {
        stack_ = document.connect();
        if (!stack_)
            return fail(no_master, translate(L"the plant has no link to connect through (is a port configured?)"));
        if (!identify())
            return fail(no_master, format_t(translate(L"no device on the link identified itself within %1 ms")) %
                                       std::to_wstring(identify_ms_));
    } catch (const std::exception& error) {
        return fail(no_master, from_utf8(error.what()));
    }

    if ((connected_ >> 24) != 0) // a Tarn-bus connection
        return verify(multiplexer_->branch(wire::selector_tarn));

    // A Plim-bus connection: find the password node's layer-3 address through the MAC layer.
    const auto lower = multiplexer_->branch(wire::selector_plim);
    std::uint32_t l3_address = 0;
    try {
        l3_address = find_password_node(lower, connected_, node_identifier, *clock_);
    } catch (const std::exception&) {
        std::wstring cause = l3_silence_cause(node_identifier, connected_, l3_answer_timeout_ms);
        if (const std::wstring wrong = wrong_device_text(); !wrong.empty())
            cause = wrong + L"; " + cause;
        return fail(translate(L"Cannot contact password node"), cause);
    }
    node_found_ = true;
    auto plim = std::make_shared<protocol_plim_t>(document, connected_, l3_address);
    return verify(make_chainer(plim, make_macplim(lower, connected_)));
}

std::wstring l3_silence_cause(std::uint32_t node_identifier, std::uint32_t connected, std::uint32_t wait_ms) {
    const std::wstring wait = std::to_wstring(wait_ms);
    const std::wstring link = format_number(connected, 16, 8);
    // The bus query names a device by the low 24 bits of its identifier: equal there, the
    // device on the link is the one asked for, which identified itself and then kept silent.
    if ((node_identifier & 0xFFFFFFu) == (connected & 0xFFFFFFu)) {
        if (node_identifier == connected)
            return format_t(translate(L"the device on the link is this device (ID %1): it identified itself but did "
                                      L"not answer the query for its bus address within %2 ms")) %
                   link % wait;
        return format_t(translate(L"the device on the link identified itself as ID %1, this identifier in another "
                                  L"family's form (%2 here), and did not answer the query for its bus address within "
                                  L"%3 ms (is the device type right?)")) %
               link % format_number(node_identifier, 16, 8) % wait;
    }
    return format_t(translate(L"no device on the bus answered for this identifier within %1 ms (is the identifier "
                              L"right and the device on the bus?); the device on the link is ID %2")) %
           wait % link;
}

std::wstring password_failure_text(const doc::document_t& document, vertex_t password_node, const std::wstring& text,
                                  const std::wstring& cause) {
    std::wstring device;
    if (password_node != nullptr && document.plant_.contains(password_node)) {
        const auto& node = document.plant_.data(password_node);
        device = node.get_name();
        if (!node.get_identifier().empty())
            device += L" " + node.get_identifier();
    }
    std::wstring out = text;
    if (!device.empty())
        out += L" - " + device;
    if (!cause.empty())
        out += (device.empty() ? L" - " : L": ") + cause;
    return out;
}

std::wstring checked_password_text(doc::document_t& document, vertex_t password_node) {
    std::wstring fallback;
    const std::wstring key = plant_password_key(document.plant_, password_node, fallback);
    std::wstring stored;
    if (document.find_cache_data(key, stored))
        return stored;
    return fallback.empty() ? std::wstring() : vfs::encrypt_text(fallback);
}

void install_password_services() {
    auto& services = password_services();
    services.check = [](const password_check_request_t& request) { return pass_proto_t(request).run(); };
    services.ask = [](doc::document_t& document, vertex_t node) {
        return ask_plant_password(document, node, false);
    };
}

} // namespace net::details

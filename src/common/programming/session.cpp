#include "programming/session.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/signature.hpp"
#include "link/error_detail.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_framed.hpp"
#include "link/protocol_selector.hpp"
#include "link/ssh_session.hpp"
#include "link/trace_log.hpp"
#include "link/wire.hpp"
#include "programming/app_layers.hpp"
#include "programming/programming_helper_imp.hpp"
#include "programming/programming_modes.hpp"
#include "programming/recorder.hpp"
#include "programming/refusals.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

namespace net::details {

namespace {

void trace_session_line(const wchar_t* text, const session_t& session) {
    debug_line_t line;
    line.put_string(text);
    line.put_string(session.address_text().c_str());
    line.end_line();
}

// The device stack's layer that puts the device's 16-bit bus address (low byte first) in
// front of every request and lets up only the replies that carry that address, without it.
class device_address_layer_t : public protocol_base_t {
public:
    explicit device_address_layer_t(std::uint16_t address) : address_(address) {}

    void send(const packet_t& packet) override {
        packet_t out(packet.size() + 2);
        const std::uint8_t head[2] = {static_cast<std::uint8_t>(address_ & 0xFF),
                                      static_cast<std::uint8_t>(address_ >> 8)};
        out.append_bytes(head, 2);
        out.append(packet);
        send_lower(out);
    }

    void receive(const packet_t& packet) override {
        if (packet.size() < 2 || packet.data()[0] != (address_ & 0xFF) || packet.data()[1] != (address_ >> 8))
            return;
        send_upper(packet_t(packet.data() + 2, packet.size() - 2));
    }

private:
    std::uint16_t address_;
};

// The host of a session's programming helpers, as the helper template wants it.
struct session_host_t {
    session_imp_t* session;
    const plant::plant_t& get_plant() const { return session->document().plant_; }
    doc::document_t& get_document() const { return session->document(); }
    void log_line(const std::wstring& text) { session->log_line(text); }
    void set_status(const std::wstring& text) { session->set_status(text); }
};

struct session_host_holder_t {
    explicit session_host_holder_t(session_imp_t& session) : host{&session} {}
    session_host_t host;
};

// The helper a device's program operation gets: the session is its host; posting to the
// session replaces the run's end-of-run action.
class session_helper_t : private session_host_holder_t,
                         public programming_helper_imp_t<session_host_t>,
                         public cancellable_t {
public:
    session_helper_t(session_imp_t& session, std::shared_ptr<protocol_t> stack)
        : session_host_holder_t(session), programming_helper_imp_t<session_host_t>(host, std::move(stack),
                                                                                   session.clock()) {}
    void post_to_gui(std::function<void()> call) override { host.session->post_to_gui(std::move(call)); }
    void post_to_session(std::function<void()> call) override {
        host.session->set_on_all_done(std::move(call));
    }
    programming_options_t get_link_settings() const override { return *host.session->mode().get_options(); }
    void cancel() override { cancel_replies(); }
    // Kept for the device's result, each text once (the session's thread).
    void note_left_out(const std::wstring& what) override
    {
        if (std::find(left_out_.begin(), left_out_.end(), what) == left_out_.end())
            left_out_.push_back(what);
    }
    const std::vector<std::wstring>& left_out() const { return left_out_; }

private:
    std::vector<std::wstring> left_out_;
};

std::uint32_t read_le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}


} // namespace

bool parse_identifier(const std::wstring& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (wchar_t c : text) {
        const int digit = hex_digit_value(c);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

// ---- stopwatch ----------------------------------------------------------------------------

int stopwatch_t::elapsed_ms() const {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<int>(std::chrono::duration<double, std::milli>(elapsed).count() + 0.5);
}

// ---- session_t ----------------------------------------------------------------------------

session_t::~session_t() = default;

void session_t::post(std::function<void()> function, token_ptr_t token) {
    add_command(std::make_shared<session_command_t>(std::move(function), std::move(token)));
}

std::wstring session_t::address_text() const {
    wchar_t text[16];
    std::swprintf(text, 16, L"%08X",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFFFFu));
    return text;
}

session_t::post_done_t::~post_done_t() {
    trace_session_line(L"Closing session ", *session_);
    // The host takes the session over: its last reference must not go on its own worker.
    if (session_->claim_done())
        host_.session_done(std::move(session_));
}

void session_t::session_command_t::execute() {
    // The worker keeps its last command: what this one holds goes as soon as it has run.
    struct release_t {
        session_command_t& command;
        ~release_t() {
            command.function_ = nullptr;
            command.token_.reset();
        }
    } release{*this};
    function_();
}

// ---- session_imp_t ------------------------------------------------------------------------

class session_imp_t::service_channel_t : public channel_t {
public:
    explicit service_channel_t(session_imp_t* session) : session_(session) {}
    void deliver(const packet_t& packet) override {
        session_->on_service(std::vector<std::uint8_t>(packet.data(), packet.data() + packet.size()));
        session_->deliver_to_tap(packet);
    }

private:
    session_imp_t* session_;
};

session_imp_t::session_imp_t(programming_callbacks_t& host, doc::document_t& document,
                             const programming_info_t& mode, programming_clock_t& clock)
    : host_(&host), document_(&document), mode_(&mode), clock_(&clock), assigned_(clock) {}

session_imp_t::~session_imp_t() {
    // The commands use the members below: they end before the members go.
    clear();
    if (!is_worker_thread())
        join();
    if (service_)
        service_->set_upper(nullptr);
}

std::wstring session_imp_t::get_name() const {
    return name_;
}

bool session_imp_t::is_welcome_done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return welcome_done_;
}

bool session_imp_t::is_settled() const {
    return !stopwatch_ || stopwatch_->elapsed_ms() > 500;
}

int session_imp_t::pending_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto token = token_.lock();
    return token ? static_cast<int>(token.use_count()) - 1 : 0;
}

void session_imp_t::register_cancellable(std::weak_ptr<cancellable_t> cancellable) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancellables_.remove_if([](const std::weak_ptr<cancellable_t>& entry) { return entry.expired(); });
    cancellables_.push_back(std::move(cancellable));
}

void session_imp_t::cancel() {
    std::list<std::weak_ptr<cancellable_t>> cancellables;
    bool token_gone = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        cancellables = cancellables_;
        token_gone = token_.expired();
    }
    clear();
    assigned_.cancel();
    for (auto& entry : cancellables)
        if (auto cancellable = entry.lock())
            cancellable->cancel();
    // Without a token (no welcome yet) nothing else would end the session.
    if (token_gone && claim_done())
        host_->session_done(shared_from_this());
}

bool session_imp_t::start(vertex_t gateway, const std::vector<vertex_t>& nodes, vertex_t start) {
    gateway_ = gateway;
    start_ = start;
    devices_ = nodes.empty() ? collect_devices(*document_, start) : nodes;
    if (auto* node = physical_node(*document_, gateway))
        name_ = node->get_name();
    else
        name_ = std::wstring(translate(L"Session")) + L" " + address_text();
    try {
        link_ = connector_ ? connector_(*document_, gateway) : document_->connect(gateway);
        if (!link_)
            throw std::runtime_error(to_utf8(translate(L"Cannot establish a connection.")));
        multiplexer_ = make_multiplexer();
        stack_ = make_chainer(multiplexer_, link_);
        service_ = multiplexer_->branch(wire::selector_service);
        service_->set_upper(std::make_unique<service_channel_t>(this));
        stopwatch_ = std::make_unique<stopwatch_t>();
        const std::uint8_t identify[] = {wire::service_identify};
        service_->send(packet_t(identify, sizeof identify));
    } catch (const std::exception& error) {
        add_message(append_error_detail(name_ + L" - " + from_utf8(error.what())), gateway);
        return false;
    }
    return true;
}

void session_imp_t::on_service(const std::vector<std::uint8_t>& message) {
    const std::uint8_t kind = message.empty() ? 0 : message[0];
    if (message.size() >= 5 && (kind == wire::service_answer || kind == wire::service_announce)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (welcome_seen_)
                return;
            welcome_seen_ = true;
        }
        const std::uint32_t value = read_le32(&message[1]);
        const bool answered = kind == wire::service_answer;
        std::weak_ptr<session_t> weak = weak_from_this();
        add_function([weak, value, answered] {
            if (auto self = std::static_pointer_cast<session_imp_t>(weak.lock()))
                self->on_welcome(value, answered);
        });
    } else if (kind == wire::service_assigned && message.size() >= wire::assign_message_size - 1) {
        assigned_.push(packet_t(message.data(), static_cast<std::uint32_t>(message.size())));
    } else if (kind != wire::service_pin && kind != wire::service_assigned) {
        // Neither a welcome nor a message the session waits for: kept to tell why the welcome
        // did not come.
        std::lock_guard<std::mutex> lock(mutex_);
        if (odd_reply_.empty() && !welcome_seen_) {
            odd_reply_ = "00";
            char hex[4];
            for (std::size_t i = 0; i < message.size() && i < 16; ++i) {
                std::snprintf(hex, sizeof hex, " %02X", message[i]);
                odd_reply_ += hex;
            }
            if (message.size() > 16)
                odd_reply_ += " ...";
        }
    }
}

namespace {

// An Ossel gateway (each of its models) announces itself with its identifier as soon as its TCP
// connection opens: that announcement is its identification, and it comes before the answer
// to the identification request, which the session then no longer reads.
bool announces_its_identifier(const plant::node_physical_t& node)
{
    const std::wstring key = node.get_type_name();
    return doc::is_block_ossel_key(key) || key == L"ossel-block-gw";
}

} // namespace

std::optional<std::uint32_t> session_imp_t::expected_identifier() const {
    const auto* node = physical_node(*document_, gateway_);
    if (node == nullptr || node->get_identifier().empty())
        return std::nullopt; // first set-up: the device that answers is taken
    const auto* type = node->get_device_type_info();
    if (type != nullptr && type->get_system_kind().test(doc::kind_tarn_e))
        return std::nullopt; // the link's own interface answers; the bus selects the device
    if (dynamic_cast<const doc::document_plim_base_t*>(document_) != nullptr)
        return std::nullopt; // the bus interface answers; each device's address assignment names it
    std::uint32_t value = 0;
    if (!parse_identifier(node->get_identifier(), value))
        return std::nullopt; // not a bus identifier (an address of another kind)
    return value;
}

namespace {

// The framing layer at the bottom of a device stack, or null.
class framed_finder_t : public visitor_t {
public:
    bool goes_up() const override { return false; }
    void visit(protocol_t& layer) override {
        if (auto* framed = dynamic_cast<protocol_framed_t*>(&layer); framed && !found)
            found = framed;
    }
    protocol_framed_t* found = nullptr;
};

} // namespace

std::wstring session_imp_t::welcome_failure() const {
    const auto* node = physical_node(*document_, gateway_);
    std::wstring who = name_;
    if (node != nullptr && !node->get_identifier().empty())
        who = node->get_identifier();
    std::wstring reason = format_t(translate(L"time-out waiting for the welcome of %1")) % who;
    auto add = [&reason](const std::wstring& part) { reason += L"; " + part; };
    std::string odd;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        odd = odd_reply_;
    }
    if (link_) {
        framed_finder_t finder;
        link_->accept(finder);
        if (finder.found != nullptr) {
            const auto stats = finder.found->stats();
            if (stats.bad_checksums != 0)
                add(format_t(translate(L"frames with bad checksums seen (%1)")) % std::to_wstring(stats.bad_checksums));
            if (stats.skipped_bytes != 0 || stats.broken_frames != 0)
                add(format_t(translate(L"unreadable bytes received (%1 outside frames, %2 broken frames)")) %
                    std::to_wstring(stats.skipped_bytes) % std::to_wstring(stats.broken_frames));
            if (stats.frames != 0 && odd.empty())
                add(format_t(translate(L"%1 frames received, none of them a welcome")) % std::to_wstring(stats.frames));
            const std::string failure = finder.found->failure();
            if (!failure.empty())
                add(format_t(translate(L"the link failed: %1")) % from_utf8(failure));
        }
    }
    if (!odd.empty())
        add(format_t(translate(L"unexpected reply to the identification request: %1")) % from_utf8(odd));
    const std::wstring text = std::wstring(translate(L"Cannot establish a connection.")) + L" (" + reason + L")";
    return node != nullptr ? device_text(gateway_, text) : name_ + L" - " + text;
}

void session_imp_t::on_welcome(std::uint32_t value, bool answered) {
    welcome_value_ = value;
    const std::uint8_t code = static_cast<std::uint8_t>(value >> 24);
    if (code != wire::plain_device_code && code != wire::tl01_device_code && !password_.empty()) {
        add_message(translate(L"Programming allowed only from TL01 device"), nullptr);
        // Nothing is queued: the session ends here instead of holding the run open.
        cancel();
        return;
    }
    // The device that answered must be the one the plant knows at this place: another
    // identifier (or another family, whose bits are part of it) is another device, which
    // the plant's values are not meant for. Nothing is programmed through it.
    const auto* node = physical_node(*document_, gateway_);
    const bool identifies = answered || (node != nullptr && announces_its_identifier(*node));
    if (const auto expected = expected_identifier(); identifies && expected && *expected != value) {
        const std::wstring text =
            format_t(translate(L"You are connected to the wrong device (ID %1 instead of %2)")) %
            format_number(value, 16, 8) % node->get_identifier();
        add_message(device_text(gateway_, text), gateway_);
        if (std::find(devices_.begin(), devices_.end(), gateway_) != devices_.end())
            host_->device_done({gateway_, 0});
        cancel();
        return;
    }
    trace_session_line(L"Welcome done for session ", *this);
    auto token = std::make_shared<post_done_t>(*host_, shared_from_this());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_)
            return; // the token goes here and reports the session done
        welcome_done_ = true;
        token_ = token;
    }
    post([this, value, token] { assign_addresses(value, token); }, token);
    if (plate_detection_ && mode_->wants_plate_detection())
        post([this, value, token] { detect_plates(value, token); }, token);
}

std::uint16_t session_imp_t::bus_address(vertex_t vertex) const {
    if (vertex == gateway_)
        return wire::gsm_panel_address;
    auto* node = physical_node(*document_, vertex);
    return node ? static_cast<std::uint16_t>(node->get_bus_address(document_->plant_, vertex)) : 0;
}

bool session_imp_t::needs_address_assignment(vertex_t vertex) const {
    if (vertex == gateway_ || dynamic_cast<const doc::document_plim_base_t*>(document_) == nullptr)
        return false;
    auto* node = physical_node(*document_, vertex);
    return node != nullptr && !node->get_identifier().empty();
}

bool session_imp_t::lacks_identifier(vertex_t vertex) const {
    if (vertex == gateway_ || dynamic_cast<const doc::document_plim_base_t*>(document_) == nullptr)
        return false;
    auto* node = physical_node(*document_, vertex);
    return node != nullptr && node->get_identifier().empty();
}

void session_imp_t::assign_address(vertex_t vertex) {
    auto* node = physical_node(*document_, vertex);
    std::uint32_t identifier = 0;
    if (node == nullptr || !parse_identifier(node->get_identifier(), identifier))
        throw std::runtime_error(to_utf8(translate(L"Cannot assign address to device")));
    const std::uint16_t address = bus_address(vertex);
    const std::uint8_t request[] = {wire::service_assign,
                                    static_cast<std::uint8_t>(identifier),
                                    static_cast<std::uint8_t>(identifier >> 8),
                                    static_cast<std::uint8_t>(identifier >> 16),
                                    static_cast<std::uint8_t>(identifier >> 24),
                                    static_cast<std::uint8_t>(address),
                                    static_cast<std::uint8_t>(address >> 8)};
    service_->send(packet_t(request, sizeof request));
    const std::uint64_t deadline = clock_->now_ms() + wire::assign_timeout_ms;
    packet_t reply;
    for (;;) {
        const std::uint64_t now = clock_->now_ms();
        if (now >= deadline || !assigned_.pop(reply, static_cast<std::uint32_t>(deadline - now)))
            throw std::runtime_error(to_utf8(translate(L"Cannot assign address to device")));
        if (reply.size() >= sizeof request &&
            std::equal(request + 1, request + sizeof request, reply.data() + 1))
            return;
    }
}

std::shared_ptr<protocol_t> session_imp_t::make_service_tap() {
    auto tap = std::make_shared<protocol_base_t>();
    tap->set_lower(std::make_unique<layer_channel_t>(multiplexer_, layer_channel_t::direction_e::down));
    std::lock_guard<std::mutex> lock(tap_mutex_);
    service_tap_ = tap;
    return tap;
}

void session_imp_t::deliver_to_tap(const packet_t& message) {
    std::shared_ptr<protocol_t> tap;
    {
        std::lock_guard<std::mutex> lock(tap_mutex_);
        tap = service_tap_.lock();
    }
    if (!tap)
        return;
    packet_t whole(message.size() + 1);
    whole.set_serial(message.serial());
    whole.push_back(wire::selector_service);
    whole.append(message);
    tap->receive(whole);
}

std::shared_ptr<protocol_t> session_imp_t::device_stack(vertex_t vertex) {
    const auto* node = physical_node(*document_, vertex);
    const auto* type = node ? node->get_device_type_info() : nullptr;
    if (type != nullptr && type->get_system_kind().test(doc::kind_tarn_e)) {
        // Behind a Plim node the device is reached through that node's tunnel.
        std::uint32_t identifier = 0;
        if (vertex != gateway_ && parse_identifier(node->get_identifier(), identifier) &&
            find_tunnel_node(document_->plant_, identifier))
            return make_tarn_device_protocol(document_->plant_, identifier, make_service_tap(), *clock_);
        return multiplexer_->branch(wire::selector_tarn); // the bus selection addresses the device
    }
    auto layer = std::make_shared<device_address_layer_t>(bus_address(vertex));
    return make_chainer(layer, multiplexer_->branch(wire::selector_program));
}

void session_imp_t::post_signature(vertex_t vertex, const signature_t& signature) {
    if (!signature_hook_)
        return;
    host_->post_to_gui(
        [hook = signature_hook_, document = document_, vertex, signature] { hook(*document, vertex, signature); });
}

std::wstring session_imp_t::device_text(vertex_t vertex, const std::wstring& message) const {
    auto* node = physical_node(*document_, vertex);
    if (node == nullptr)
        return L" - " + message;
    // One blank between the parts: none for a device without identifier, and none of the
    // name's own trailing blanks.
    std::wstring text = node->get_name();
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    if (!node->get_identifier().empty())
        text += (text.empty() ? L"" : L" ") + node->get_identifier();
    return text + L" - " + message;
}

void session_imp_t::log_line(const std::wstring& text) {
    set_status(text);
    trace_note(text);
}

void session_imp_t::trace_note(const std::wstring& text) {
    trace_log().append(make_trace_note(to_utf8(text)));
}

void session_imp_t::assign_addresses(std::uint32_t value, const token_ptr_t& token) {
    (void)value;
    const bool stop_on_failure = mode_->get_options()->ignore_errors_ == 0;
    for (vertex_t vertex : devices_) {
        if (cancelled_)
            return;
        // Behind a Plim gateway a device takes its bus address through its identifier: one
        // without identifier holds no address of this plant, and what would be sent to it
        // could reach no device (or another one). It is listed as not programmed, with why.
        if (lacks_identifier(vertex) && mode_->can_program(*document_, start_, vertex)) {
            add_message(device_text(vertex, translate(L"not programmed: no identifier - collect it or type it on its "
                                                      L"page")),
                        vertex);
            host_->device_done({vertex, 0});
            if (stop_on_failure) {
                list_devices_not_reached(vertex);
                return;
            }
            continue;
        }
        if (needs_address_assignment(vertex)) {
            try {
                assign_address(vertex);
            } catch (const std::exception& error) {
                add_message(device_text(vertex, from_utf8(error.what())), vertex);
                host_->device_done({vertex, 0});
                if (stop_on_failure) {
                    list_devices_not_reached(vertex);
                    return;
                }
                continue;
            }
        }
        post([this, vertex] { program_device(vertex); }, token);
    }
}

void session_imp_t::detect_plates(std::uint32_t value, const token_ptr_t& token) {
    (void)value;
    (void)token;
    set_status(translate(L"Detecting plates..."));
}

// The per-device rule: the device's program operation always runs; can_program tells
// whether the device's programmed state is the run's business (its result is recorded and
// a false answer of program is a failure). A warning is listed and counts as programmed; an
// exception is a failure. Whatever the device refused and its own check did not report fails
// it too, named with the items (programming/refusals.hpp), after the failure's own text.
void session_imp_t::program_device(vertex_t vertex) {
    if (cancelled_)
        return;
    auto* node = physical_node(*document_, vertex);
    if (node != nullptr)
        set_status(node->get_name());
    bool counted = false;
    bool failed = false;
    bool incomplete = false;
    bool refused_values = false;
    std::shared_ptr<session_helper_t> helper;
    // The failure's text with the refusals the device's check left unreported after it.
    const auto with_refusals = [&helper](const std::wstring& text) {
        const std::wstring refused = helper ? unreported_refusals_text(helper->refusals()) : std::wstring();
        if (refused.empty())
            return text;
        return text.empty() ? refused : text + L" " + refused;
    };
    // The run's Cancel ends the SSH sessions the operation opens (call servers, IP panels and
    // monitors) within a fraction of a second. A device whose session it ended is cancelled,
    // whatever the operation made of that session's error.
    ssh2::cancel_scope_t ssh_cancel([this] { return cancelled_.load(); });
    const auto cancelled_text = [&](const std::wstring& cause) {
        const std::wstring text = translate_string(L"Operation canceled");
        return device_text(vertex, cause.empty() ? text : text + L" (" + cause + L")");
    };
    try {
        counted = mode_->can_program(*document_, start_, vertex);
        // The recorder sits right under the helper: it sees the packets the program
        // operation hands over, before any framing of the layers below.
        auto recorder = std::make_shared<protocol_recorder_t>();
        helper = std::make_shared<session_helper_t>(*this, make_chainer(recorder, device_stack(vertex)));
        register_cancellable(helper);
        bool ok = false;
        try {
            ok = mode_->program(*helper, start_, vertex);
        } catch (const programming_warning_t& warning) {
            add_detail(device_text(vertex, warning.message()));
            ok = true;
        }
        if (ssh_cancel.ended_an_operation() || (cancelled_ && counted && !ok)) {
            add_message(cancelled_text(std::wstring()), vertex);
            failed = true;
        } else if (counted && !ok) {
            add_message(device_text(vertex, with_refusals(translate(L"Programming failed"))), vertex);
            failed = true;
        } else if (const std::wstring refused = with_refusals(std::wstring()); !refused.empty()) {
            // The device did not take every value the plant holds for it: it stays to be
            // programmed, whether or not the run records its state.
            add_message(device_text(vertex, refused), vertex);
            failed = true;
            refused_values = true;
        }
        // Data the program cannot write yet is listed; the device is not counted as
        // programmed and keeps its signature, so it stays among the devices to program.
        for (const std::wstring& what : helper->left_out()) {
            const std::wstring text = device_text(vertex, programming_helper_t::left_out_text(what));
            trace_note(text);
            host_->add_left_out(text);
        }
        incomplete = !helper->left_out().empty();
        // The operation has ended (normally or with a warning): what it sent is the device's
        // new signature. A device whose state the run does not record (the password run) keeps
        // its own; a device that refused a value keeps its own too.
        if (counted && !ssh_cancel.ended_an_operation() && !incomplete && !refused_values)
            post_signature(vertex, recorder->get_signature());
    } catch (const timeout_exception_t& error) {
        // A cancel wakes the wait for a reply, which then ends as if the device were silent:
        // the device may well have answered, so the run's cancel is what is said.
        add_message(cancelled_ ? cancelled_text(std::wstring()) : device_text(vertex, from_utf8(error.what())), vertex);
        failed = true;
    } catch (const std::exception& error) {
        // Once the run is cancelled, whatever ends the operation (a wait the cancel woke, a
        // session it closed) comes from the cancel: the device is cancelled, the error after it.
        add_message(ssh_cancel.ended_an_operation() || cancelled_
                        ? cancelled_text(from_utf8(error.what()))
                        : device_text(vertex, with_refusals(from_utf8(error.what()))),
                    vertex);
        failed = true;
    }
    if (counted)
        host_->device_done({vertex, static_cast<std::uint8_t>(failed || incomplete ? 0 : 1)});
    if (failed && mode_->get_options()->ignore_errors_ == 0) {
        clear(); // the session's remaining devices are not programmed
        list_devices_not_reached(vertex);
    }
}

void session_imp_t::list_devices_not_reached(vertex_t stopped_at)
{
    const auto at = std::find(devices_.begin(), devices_.end(), stopped_at);
    if (at == devices_.end())
        return;
    const std::wstring why = translate(L"not programmed: the run stopped at the failure above (\"Ignore programming "
                                       L"errors\" is off)");
    for (auto next = std::next(at); next != devices_.end(); ++next) {
        bool counted = false;
        try {
            counted = mode_->can_program(*document_, start_, *next);
        } catch (const std::exception&) {
            counted = true; // its own run would have said why; it was not programmed either way
        }
        if (counted)
            add_detail(device_text(*next, why));
    }
}

std::vector<vertex_t> collect_devices(const doc::document_t& document, vertex_t start) {
    std::vector<vertex_t> devices;
    if (start == nullptr || !document.plant_.contains(start))
        return devices;
    std::vector<vertex_t> pending{start};
    const std::size_t limit = document.plant_.num_vertices();
    while (!pending.empty() && devices.size() <= limit) {
        vertex_t vertex = pending.back();
        pending.pop_back();
        if (physical_node(document, vertex) != nullptr)
            devices.push_back(vertex);
        auto children = plant::get_child_nodes(document.plant_, vertex, plant::tree_categories());
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return devices;
}

} // namespace net::details

#pragma once
// The plant-password check of a programming run: before any session opens, the run connects
// to the plant through the document's link, learns who answers at the end of it and
// verifies the plant password kept for the password node on that node.
//
//   1. Connect (document's connect()); no link: "Cannot connect to plant master.".
//   2. Identify the connected device: the service request [0x00, 0x01]; its answer or
//      announcement carries the device's 32-bit identifier. None in time: "Cannot connect to
//      plant master.".
//   3. Top byte of the identifier other than 0, a Tarn-bus connection: the password node is
//      reached on the Tarn-bus selector (opened by its identifier).
//      Top byte 0, a Plim-bus connection: a Plim MAC layer bound to the connected identifier
//      on the Plim selector asks the layer-3 address of the password node and waits 500 ms
//      (none: "Cannot contact password node"); the node is then reached through a
//      protocol_plim_t addressed with that layer-3 address.
//   4. "Verifying credentials": the device takes the kept password (passed) or refuses it
//      (ask again); a failed exchange: "Plant password check failed" (a serial plant has no
//      server), with the cause: a device that answered every chunk and refused it "refused the
//      plant password data".
// When nothing answered for the password node's identifier and the connected device has
// another identifier, the cause begins "You are connected to the wrong device (ID
// <connected> instead of <node's>)". A password node without an identifier cannot be
// reached: "Cannot contact master plant, identifier missing?". Every failure is listed
// against the password node, with its name and the cause after the fixed text, and ends
// the run, and goes to the trace as a note (the diagnostic file has it). A refused password
// is asked again, except in an unattended run: no one is there to type it, so the run fails
// naming the device.
// The connection lives for one check only: it is let go before the run asks the password
// again, and so also when that prompt is cancelled.
#include "link/protocol.hpp"
#include "link/wire.hpp"
#include "programming/password_check.hpp"
#include "programming/reply_queue.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace net::details {

class protocol_multiplexer_t;

// The Plim programming layer to one device: every request goes down with the device's
// layer-3 address in front (32 bits, low byte first) and only the replies that start with
// that address come up, without it.
class protocol_plim_t : public protocol_base_t {
public:
    protocol_plim_t(doc::document_t& document, std::uint32_t connected, std::uint32_t l3_address)
        : document_(&document), connected_(connected), l3_address_(l3_address) {}

    void send(const packet_t& packet) override;
    void receive(const packet_t& packet) override;

    std::uint32_t connected() const noexcept { return connected_; }
    std::uint32_t l3_address() const noexcept { return l3_address_; }
    doc::document_t& document() const noexcept { return *document_; }

private:
    doc::document_t* document_;
    std::uint32_t connected_;
    std::uint32_t l3_address_;
};

// The connection handler of the check (one check, on the run's worker).
class pass_proto_t {
public:
    // `identify_ms`: the wait for the connected device's identification.
    explicit pass_proto_t(const password_check_request_t& request,
                          std::uint32_t identify_ms = wire::welcome_timeout_ms,
                          programming_clock_t& clock = steady_programming_clock());
    ~pass_proto_t();
    pass_proto_t(const pass_proto_t&) = delete;
    pass_proto_t& operator=(const pass_proto_t&) = delete;

    // Runs the check; failures are listed through the request's host.
    password_check_e run();

    // The identifier the connected device reported (valid after run()).
    std::uint32_t connected() const noexcept { return connected_; }

private:
    class service_channel_t;
    password_check_e fail(const std::wstring& text);
    password_check_e fail(const std::wstring& text, const std::wstring& cause);
    bool identify();
    password_check_e verify(const std::shared_ptr<protocol_t>& stack);
    // "You are connected to the wrong device (ID <connected> instead of <node's>)" when the
    // connected device is not the password node; empty when it is or the node has no
    // bus identifier. Said only when nothing answered for the node's identifier: a device
    // reached behind the connected one answers for itself.
    std::wstring wrong_device_text() const;

    password_check_request_t request_;
    std::uint32_t identify_ms_;
    programming_clock_t* clock_;
    std::shared_ptr<protocol_t> stack_;
    std::shared_ptr<protocol_multiplexer_t> multiplexer_;
    std::shared_ptr<protocol_t> service_;
    const channel_t* service_channel_ = nullptr;
    reply_queue_t identities_;
    std::uint32_t connected_ = 0;
    bool node_found_ = false; // the password node answered its Plim-bus address query
};

// A failure of the check as it is listed: the fixed text, then " - ", the password node's name
// and identifier, ": " and the cause ("Cannot contact password node - Block 1A2B3C: ...").
std::wstring password_failure_text(const doc::document_t& document, vertex_t password_node, const std::wstring& text,
                                  const std::wstring& cause);

// Why no layer-3 address came for the password node, whose identifier is `node_identifier`,
// from the connected device `connected` within `wait_ms`: no device answered for it, or, when
// the two name one device (compared in one form: the low 24 bits the bus query names), that
// this device identified itself and then did not answer the query (in another family's form
// when only the top byte differs).
std::wstring l3_silence_cause(std::uint32_t node_identifier, std::uint32_t connected, std::uint32_t wait_ms);

// The password a session works with after a passed check: the encrypted text kept for the
// password node (its default, encrypted, when none is kept).
std::wstring checked_password_text(doc::document_t& document, vertex_t password_node);

// Fills password_services() with the check (pass_proto_t) and the prompt
// (ask_plant_password). The application calls it at start-up.
void install_password_services();

} // namespace net::details

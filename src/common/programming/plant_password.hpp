#pragma once
// The plant password: where a device's password is kept, the form the devices take it in,
// the prompts that ask for it, the run mode that sets a new one, and the exchanges that
// write it into a device.
//
// Passwords are kept only as encrypted texts (vfs::encrypt_text) in the document's cache,
// under the key of plant_password_key; the clear text exists only while it is turned into
// the device form and sent. The bytes sent are marked secret in the trace (the Tarn words
// of code 42 and the programming value 30: see link/trace_decode.hpp).
//
// Device form: the UTF-8 text, cut to 12 bytes at the last whole character and padded with
// 0xFF up to 12 bytes. The entry prompts refuse a password longer than 12 bytes, so a
// stored password is never cut.
//
// Writing a new password:
//   Tarn device: the device is opened on the bus (tarn_open_device, when its identifier is
//   known), then a Tarn job holds the 12 bytes as text words of code 42
//   (tarn_programming_data_t::add_text), sent with 4 retries. The device refuses the new
//   password by acknowledging the chunk with the password-failed flag set: "Password
//   mismatch".
//   Plim device: the programming value 30 with the 12 bytes, sent as a pool of its own over
//   the device's programming stack; the device answers with an empty reply when it took the
//   password and with the refusal item {1, 30} when it refuses it: "Password mismatch".
//
// Verifying the credentials (before a run, on the password node), with the password kept for
// that node (read_plant_password):
//   Tarn device: opened on the bus by its identifier, then a Tarn job with the 12 bytes as
//   text words of code 43; the device acknowledges the chunk with the password-failed flag
//   set when the password is not its own.
//   Plim device: the programming value 31 with the 12 bytes, alone in its packet; an empty
//   reply: the password is the device's; the refusal item {1, 31}: it is not.
#include "link/packet.hpp"
#include "programming/run_types.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace plant {
class plant_t;
} // namespace plant

namespace net {

class programming_helper_t;

namespace details {

// Bytes of a password in the device form.
inline constexpr std::size_t password_bytes = 12;
// The key of the plant's own password (no node).
inline constexpr const wchar_t* plant_password_plant_key = L"plant-info";
// The programming values that carry a new password to a Plim device, and the password
// whose check the host asks.
inline constexpr std::uint16_t password_value_id = 30;
inline constexpr std::uint16_t password_check_value_id = 31;
// The Tarn text code of the password whose check the host asks (42 sets a new one).
inline constexpr std::uint8_t tarn_password_check_code = 43;

// The devices' default service-account password: the device setting "console-password"
// (the secret settings of shell/settings.hpp), by default the devices' own.
std::wstring get_service_password();

// A call server or brakka gateway: reached over SSH, whose login checks its password (the one
// kept for it, else the service password), so no plant-password check runs on the bus for it.
bool is_checked_at_login(const plant::plant_t& plant, vertex_t vertex);

// The cache key of a node's password ("plant-info" without a node, else the node's name)
// and its default (the service password for call servers and brakka gateways, else empty).
std::wstring plant_password_key(const plant::plant_t& plant, vertex_t vertex, std::wstring& default_password);

// The device form of a password: the first 12 bytes of its UTF-8 text (a cut may fall inside a
// character), padded with 0xFF; or with `raw` its UTF-8 text as it is.
std::string password_to_bytes(const std::wstring& password, bool raw);

// The password of a node (or of the plant) from the document's cache, else the node's
// default, in the form of password_to_bytes.
std::string read_plant_password(doc::document_t& document, vertex_t vertex, bool raw);

// The prompt through which passwords are typed: on OK writes the encrypted entry to `out`
// and answers true. The default asks through the shell's password dialog; tests install
// their own. Returns the previous prompt.
using password_prompt_t = std::function<bool(std::wstring& out, const std::wstring& prompt, bool confirm)>;
password_prompt_t set_password_prompt(password_prompt_t prompt);

// Asks for a password of at most 12 bytes through the prompt: a longer entry is refused
// with a message and asked again. True with the encrypted entry in `out`; false on cancel.
bool ask_device_password(std::wstring& out, const std::wstring& prompt, bool confirm);

// Asks the plant password ("Enter plant password:") or a node's ("Enter password for: " and
// the node's name) and keeps the encrypted entry in the document's cache under the node's
// key. `confirm` asks for the entry twice. False when the prompt was cancelled.
bool ask_plant_password(doc::document_t& document, vertex_t vertex, bool confirm);
// The node's question put from a programming worker for a login password (kept whole, with no
// 12-byte cut): it goes to the GUI thread through the main window's queue while the worker
// waits. Nothing is asked in an unattended run, or without a main window: false.
bool ask_plant_password_from_worker(doc::document_t& document, vertex_t vertex);

// Writes a new password (encrypted text) into a Tarn device: opens the device with the
// identifier when one is given (hexadecimal text; empty: the device is already selected),
// then sends it as words of code 42. Throws "Password mismatch" when the device refuses it,
// and the transfer's failures otherwise.
void set_tarn_password(programming_helper_t& helper, doc::document_t& document, const std::wstring& identifier,
                       const std::wstring& encrypted_password);
// Writes a new password (encrypted text) into a Plim device over the helper's device stack.
// Throws "Password mismatch" when the device refuses it, "No reply" when it does not answer.
void set_plim_password(programming_helper_t& helper, doc::document_t& document, const std::wstring& identifier,
                       const std::wstring& encrypted_password);

// Verifies the plant password kept for the password node against the device, through a
// helper over the node's stack: true when the device takes it, false when it refuses it.
// Failures of the exchange are exceptions ("No reply", "Too many errors", ...).
bool verify_plant_password(programming_helper_t& helper, doc::document_t& document, vertex_t password_node);

// The mode of a run that sets a new plant password in the password masters.
class programming_set_pass_t : public programming_info_t {
public:
    // `encrypted_password`: the new password as the password prompt returns it.
    explicit programming_set_pass_t(std::wstring encrypted_password);

    std::wstring get_name() const override;
    bool wants_plate_detection() const override { return true; }
    vertex_t get_password_node(doc::document_t&, vertex_t) const override { return nullptr; }
    bool can_program(doc::document_t&, vertex_t, vertex_t) const override { return false; }
    // Sets the password in the device (Tarn or Plim by the device's family); always false.
    // Failures are exceptions ("Password mismatch", "No reply", ...).
    bool program(programming_helper_t& helper, vertex_t node, vertex_t vertex) const override;

private:
    std::wstring password_;
};

} // namespace details

// The plant password of a node (null: the plant's own) in the device form, or raw.
std::string get_plant_password(doc::document_t& document, details::vertex_t vertex, bool raw);

} // namespace net

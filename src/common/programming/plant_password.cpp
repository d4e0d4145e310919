#include "programming/plant_password.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "link/reply_codes.hpp"
#include "programming/session.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/dialog_password.hpp"
#include "shell/encryption.hpp"
#include "shell/gui_question.hpp"
#include "shell/options.hpp"
#include "shell/settings.hpp"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace net {
namespace details {

namespace {

constexpr const wchar_t* service_password_setting = L"console-password";
constexpr const wchar_t* service_password_default = L"947580";
constexpr std::uint32_t tarn_open_timeout_ms = 5000;
constexpr int tarn_retries = 4;
constexpr std::uint32_t pool_packet_bytes = 48;

// Clears a text that held a password before its memory is given back.
template <class Text>
void wipe(Text& text)
{
    volatile auto* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// Holds a clear text for the length of a scope and wipes it at the end.
template <class Text>
struct wiped_t {
    Text text;
    ~wiped_t() { wipe(text); }
};

std::mutex prompt_mutex;
password_prompt_t& prompt_slot()
{
    static password_prompt_t prompt;
    return prompt;
}

bool run_prompt(std::wstring& out, const std::wstring& prompt, bool confirm)
{
    password_prompt_t current;
    {
        std::lock_guard lock(prompt_mutex);
        current = prompt_slot();
    }
    if (current)
        return current(out, prompt, confirm);
    return gui::ask_password(out, prompt, confirm);
}

// The identifier the Tarn bus selects a device by; a text that is none would select another
// device, so it stops the device's run.
std::uint32_t identifier_value(const std::wstring& identifier)
{
    std::uint32_t value = 0;
    if (!parse_identifier(identifier, value))
        throw std::runtime_error(
            to_utf8(format_t(translate(L"Identifier \"%1\" is not a hexadecimal number")) % identifier));
    return value;
}

bool is_tarn_device(const plant::vertex_data_t& data)
{
    const auto* type = data.get_device_type_info();
    return type != nullptr && type->get_system_kind().test(doc::kind_tarn_e);
}

[[noreturn]] void throw_mismatch()
{
    doc::throw_document_exception(translate(L"Password mismatch"));
}

} // namespace

std::wstring get_service_password()
{
    return cfg::get_device_secret(service_password_setting, service_password_default);
}

bool is_checked_at_login(const plant::plant_t& plant, vertex_t vertex)
{
    const auto data = vertex != nullptr ? plant.get_vertex_data(vertex) : nullptr;
    const auto* type = data ? data->get_device_type_info() : nullptr;
    return type != nullptr && type->has(doc::capability_e::service_account);
}

std::wstring plant_password_key(const plant::plant_t& plant, vertex_t vertex, std::wstring& default_password)
{
    if (vertex == nullptr)
        return plant_password_plant_key;
    const auto& node = plant.data(vertex);
    const auto* type = node.get_device_type_info();
    if (type != nullptr && type->has(doc::capability_e::service_account))
        default_password = get_service_password();
    return node.get_name();
}

std::string password_to_bytes(const std::wstring& password, bool raw)
{
    if (raw)
        return to_utf8(password);
    // The devices take the first 12 bytes of the UTF-8 form, even when the cut falls inside a
    // character: a password set on a device was cut the same way, so it must be sent so.
    wiped_t<std::string> utf8{to_utf8(password)};
    std::string bytes(utf8.text, 0, std::min<std::size_t>(utf8.text.size(), password_bytes));
    bytes.resize(password_bytes, static_cast<char>(0xFF));
    return bytes;
}

std::string read_plant_password(doc::document_t& document, vertex_t vertex, bool raw)
{
    wiped_t<std::wstring> clear;
    const std::wstring key = plant_password_key(document.plant_, vertex, clear.text);
    std::wstring stored;
    if (document.find_cache_data(key, stored))
        clear.text = vfs::decrypt_text(stored);
    return password_to_bytes(clear.text, raw);
}

password_prompt_t set_password_prompt(password_prompt_t prompt)
{
    std::lock_guard lock(prompt_mutex);
    return std::exchange(prompt_slot(), std::move(prompt));
}

bool ask_device_password(std::wstring& out, const std::wstring& prompt, bool confirm)
{
    for (;;) {
        std::wstring entry;
        if (!run_prompt(entry, prompt, confirm))
            return false;
        wiped_t<std::wstring> clear{vfs::decrypt_text(entry)};
        wiped_t<std::string> bytes{to_utf8(clear.text)};
        if (bytes.text.size() <= password_bytes) {
            out = entry;
            return true;
        }
        msg_box_t(mb_ok_e | mb_error_e) << translate(L"The password is too long: the devices take at most 12 bytes.");
    }
}

namespace {

// Asks the plant's or a node's password through `ask` (the prompt's text, the encrypted entry
// out) and keeps the entry in the document's cache under the node's key.
bool ask_and_keep_password(doc::document_t& document, vertex_t vertex,
                           const std::function<bool(std::wstring& entry, const std::wstring& prompt)>& ask)
{
    std::wstring unused_default;
    const std::wstring key = plant_password_key(document.plant_, vertex, unused_default);
    const std::wstring prompt = vertex == nullptr
                                    ? std::wstring(translate(L"Enter plant password:"))
                                    : translate(L"Enter password for: ") + document.plant_.data(vertex).get_name();
    std::wstring entry;
    if (!ask(entry, prompt))
        return false;
    document.store_cache_data(key, entry, false);
    return true;
}

} // namespace

bool ask_plant_password(doc::document_t& document, vertex_t vertex, bool confirm)
{
    return ask_and_keep_password(document, vertex, [confirm](std::wstring& entry, const std::wstring& prompt) {
        return ask_device_password(entry, prompt, confirm);
    });
}

bool ask_plant_password_from_worker(doc::document_t& document, vertex_t vertex)
{
    if (is_unattended_run())
        return false;
    return gui::ask_on_gui_thread([&document, vertex] {
        // A login password goes whole (no 12-byte cut of the bus devices).
        return ask_and_keep_password(document, vertex, [](std::wstring& entry, const std::wstring& prompt) {
            return run_prompt(entry, prompt, false);
        });
    });
}

namespace {

// Sends the password bytes to a Tarn device as text words of the code; false when the device
// refuses the password.
bool send_tarn_password(programming_helper_t& helper, const std::wstring& identifier, std::uint8_t code,
                        const std::string& bytes)
{
    if (!identifier.empty())
        tarn_open_device(helper, identifier_value(identifier), tarn_open_timeout_ms);
    tarn_programming_data_t job;
    job.add_text(code, bytes);
    try {
        job.send(helper, tarn_retries);
    } catch (const tarn_password_failed_t&) {
        return false;
    }
    return true;
}

// Sends the password bytes to a Plim device as the programming value; false when the device
// refuses it.
bool send_plim_password(programming_helper_t& helper, std::uint16_t id, const std::string& bytes)
{
    prog_pool_t pool;
    pool.push_back(prog_value_t(id, bytes.data(), bytes.size()));
    pool.send(helper, pool_packet_bytes);
    // A refused password has its own failure (the caller's).
    helper.refusals().mark_reported(reply_code::unrecognized, id);
    for (const auto& reply : pool.replies_)
        if (reply.id() == reply_code::unrecognized && reply.length() >= 2 && (reply.data()[0] | (reply.data()[1] << 8)) == id)
            return false;
    return true;
}

} // namespace

void set_tarn_password(programming_helper_t& helper, doc::document_t& document, const std::wstring& identifier,
                       const std::wstring& encrypted_password)
{
    (void)document;
    wiped_t<std::wstring> clear{vfs::decrypt_text(encrypted_password)};
    wiped_t<std::string> bytes{password_to_bytes(clear.text, false)};
    if (!send_tarn_password(helper, identifier, tarn_programming_data_t::code_password, bytes.text))
        throw_mismatch();
}

void set_plim_password(programming_helper_t& helper, doc::document_t& document, const std::wstring& identifier,
                       const std::wstring& encrypted_password)
{
    (void)document;
    (void)identifier; // the helper's stack addresses the device
    wiped_t<std::wstring> clear{vfs::decrypt_text(encrypted_password)};
    wiped_t<std::string> bytes{password_to_bytes(clear.text, false)};
    if (!send_plim_password(helper, password_value_id, bytes.text))
        throw_mismatch();
}

bool verify_plant_password(programming_helper_t& helper, doc::document_t& document, vertex_t password_node)
{
    const auto& data = document.plant_.data(password_node);
    wiped_t<std::string> bytes{read_plant_password(document, password_node, false)};
    if (is_tarn_device(data))
        return send_tarn_password(helper, data.get_identifier(), tarn_password_check_code, bytes.text);
    return send_plim_password(helper, password_check_value_id, bytes.text);
}

programming_set_pass_t::programming_set_pass_t(std::wstring encrypted_password)
    : programming_info_t(programming_options_t{0, 1, 1, 0, 0}), password_(std::move(encrypted_password))
{
}

std::wstring programming_set_pass_t::get_name() const
{
    return translate(L"Setting password");
}

bool programming_set_pass_t::program(programming_helper_t& helper, vertex_t node, vertex_t vertex) const
{
    (void)node;
    doc::document_t& document = helper.get_document();
    const auto& data = document.plant_.data(vertex);
    if (is_tarn_device(data))
        set_tarn_password(helper, document, data.get_identifier(), password_);
    else
        set_plim_password(helper, document, data.get_identifier(), password_);
    return false;
}

} // namespace details

std::string get_plant_password(doc::document_t& document, details::vertex_t vertex, bool raw)
{
    return details::read_plant_password(document, vertex, raw);
}

} // namespace net

#include "ip/ip_plant_backup.hpp"

#include "base/bounded_string_buf.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/safe_file.hpp"
#include "link/http_client.hpp"
#include "panel_catalogue/ip_call_mode.hpp"
#include "programming/plant_backup.hpp"
#include "shell/file_system.hpp"

#include <mbedtls/base64.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <vector>

namespace net {

namespace {

constexpr const char* upload_path = "/upload_lumoplant.cgi";
constexpr const char* part_marker = "--abc--\r\n";
constexpr const char* backup_name = "plant.bak";

// bzip2 refused to compress the backup (its compressed form outgrew the buffer).
struct compression_failed_t : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_corrupted()
{
    doc::throw_document_exception(translate(L"Backup file corrupted."));
}

void trace_exception(const char* text)
{
    debug_line_t line;
    line.put_string(L"Exception in test ");
    line.put_string(from_utf8(text).c_str());
}

// The decompressed bytes of a bzip2 stream, growing the output buffer as the backup's rule
// says, up to max_backup_output_bytes. A backup that fills even the largest buffer counts as
// corrupted.
std::string decompress(const std::string& compressed)
{
    std::vector<std::uint8_t> out;
    if (compressed.size() > UINT_MAX ||
        details::inflate_backup(reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                static_cast<std::uint32_t>(compressed.size()), out,
                                max_backup_output_bytes) != details::inflate_result_e::ok)
        throw_corrupted();
    return std::string(out.begin(), out.end());
}

// The characters of the alphabet; ASCII whatever the locale says.
bool is_base64_alphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

// ---- base64 ------------------------------------------------------------------------------------

std::string base64_encode(const unsigned char* bytes, std::size_t count)
{
    if (count == 0)
        return {};
    std::string plain(4 * ((count + 2) / 3) + 1, '\0');
    std::size_t length = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(plain.data()), plain.size(), &length, bytes, count) != 0)
        throw std::runtime_error("base64 encoding failed");
    plain.resize(length);
    // A line break after every 64 characters made of complete groups (48 input bytes).
    std::string text;
    text.reserve(length + 2 * (length / 64 + 1));
    for (std::size_t at = 0; at < length; at += 64) {
        text.append(plain, at, 64);
        if ((at / 64 + 1) * 48 <= count)
            text += "\r\n";
    }
    return text;
}

int base64_char_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '\0')
        return 0;
    doc::throw_document_exception(translate(L"Invalid base64 data"));
}

std::size_t base64_decode_into(std::istream& in, unsigned char* out, std::size_t capacity)
{
    std::string text;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
        if (*it != '\r' && *it != '\n')
            text += *it;
    if (capacity < text.size() * 3 / 4)
        doc::throw_document_exception(translate(L"Not enough space"));

    // The characters up to the padding or the first one outside the alphabet.
    std::size_t used = 0;
    while (used < text.size()) {
        const char c = text[used];
        if (!is_base64_alphabet(c))
            break;
        ++used;
    }
    text.resize(used);
    // A final group of one character gives no byte; two and three are padded for the decoder.
    switch (text.size() % 4) {
    case 1: text.pop_back(); break;
    case 2: text += "=="; break;
    case 3: text += "="; break;
    default: break;
    }
    std::size_t length = 0;
    if (text.empty())
        return 0;
    if (mbedtls_base64_decode(out, capacity, &length, reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 0)
        doc::throw_document_exception(translate(L"Invalid base64 data"));
    return length;
}

// ---- the backup text ----------------------------------------------------------------------------

std::string make_plant_backup_text(doc::document_t& document)
{
    const auto compressed = details::compress_backup(doc::save_document_to_bytes(document));
    if (!compressed)
        throw compression_failed_t("bzip2 compression failed");
    return base64_encode(compressed->data(), compressed->size());
}

backup_document_filter_t& plant_backup_document_filter()
{
    static backup_document_filter_t filter;
    return filter;
}

std::unique_ptr<doc::document_t> read_plant_backup_text(const std::string& text)
{
    std::string compressed(text.size(), '\0');
    std::istringstream in(text);
    compressed.resize(base64_decode_into(in, reinterpret_cast<unsigned char*>(compressed.data()), compressed.size()));
    std::string bytes = decompress(compressed);
    bytes.resize(bytes.size() / 2 * 2);
    std::unique_ptr<doc::document_t> document = doc::load_document_from_bytes(bytes);
    const auto& filter = plant_backup_document_filter();
    if (!filter || !filter(*document))
        throw_corrupted();
    return document;
}

// ---- transfers ----------------------------------------------------------------------------------

std::string checked_device_host(const std::wstring& address)
{
    if (address.empty())
        doc::throw_document_exception(translate(L"Connection failed."));
    const std::wstring reason = plant::call_mode_address_fault(address);
    if (!reason.empty())
        doc::throw_document_exception(reason);
    return to_utf8(address);
}

std::unique_ptr<doc::document_t> fetch_plant_backup(const std::string& host, const std::string& path,
                                                    const std::atomic<bool>* cancel, std::chrono::milliseconds deadline)
{
    // The dialog's Cancel, asked by the client while it waits.
    struct cancel_feedback_t : details::feedback_t {
        explicit cancel_feedback_t(const std::atomic<bool>* flag) : flag_(flag) {}
        bool is_cancelled() override { return flag_ && flag_->load(); }
        const std::atomic<bool>* flag_;
    } feedback(cancel);

    const std::string checked = checked_device_host(from_utf8(host));
    http_client_t client;
    client.set_deadline(deadline);
    client.connect(checked.c_str());
    if (feedback.is_cancelled())
        return nullptr;
    client.write_get_request(path);
    // The body of a backup is bounded: a device could otherwise send as much as it likes.
    stdext::bounded_string_buf_t body(max_backup_body_bytes);
    std::ostream out(&body);
    out.exceptions(std::ios::badbit);
    try {
        client.download(out, feedback);
    } catch (const stdext::size_limit_error_t&) {
        throw_corrupted();
    }
    if (feedback.is_cancelled())
        return nullptr;
    return read_plant_backup_text(body.text());
}

std::string plant_backup_body(const std::string& name, const std::string& content)
{
    return part_marker + name + "\r\n" + content + "\r\n" + part_marker;
}

void post_plant_backup(const std::string& name, const std::string& content, const std::wstring& host)
{
    const std::string body = plant_backup_body(name, content);
    const std::string checked = checked_device_host(host);
    http_client_t client;
    client.connect(checked.c_str());
    client.write_post_text_request(upload_path, body);
}

std::wstring plant_backup_upload_failure(doc::document_t& document, const std::wstring& host)
{
    try {
        std::string text;
        try {
            text = make_plant_backup_text(document);
        } catch (const compression_failed_t& e) {
            // Nothing is sent or stored, and nothing is traced.
            return from_utf8(e.what());
        }
        if (host.empty()) {
            try {
                stdext::replace_file_contents(backup_name, text, stdext::file_replacement_t::mode_e::private_e);
            } catch (const std::exception& e) {
                return format_t(translate(L"Cannot write file %1: %2")) % from_utf8(backup_name) %
                       from_utf8(e.what());
            }
            return {};
        }
        post_plant_backup(backup_name, text, host);
        return {};
    } catch (const std::exception& e) {
        trace_exception(e.what());
        return format_t(translate(L"Posting %1 to %2 failed: %3")) % from_utf8(backup_name) % host %
               from_utf8(e.what());
    }
}

bool upload_plant_backup(doc::document_t& document, const std::wstring& host)
{
    return plant_backup_upload_failure(document, host).empty();
}

bool upload_plant_backup_file(const std::wstring& path, const std::wstring& host)
{
    try {
        const std::string name = to_utf8(vfs::get_file_name(path));
        std::ifstream file(std::filesystem::path(to_utf8(path)), std::ios::binary);
        if (!file)
            throw std::runtime_error(to_utf8(translate(L"Cannot open file")) + " " + to_utf8(path));
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (file.bad())
            throw std::runtime_error(to_utf8(translate(L"Cannot read file")) + " " + to_utf8(path));
        post_plant_backup(name, content, host);
        return true;
    } catch (const std::exception& e) {
        trace_exception(e.what());
    }
    return false;
}

// ---- local copies -------------------------------------------------------------------------------

bool is_plain_remote_file_name(const std::wstring& name)
{
    if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos)
        return false;
    for (const wchar_t c : name)
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string local_backup_path(const std::wstring& folder, const std::wstring& remote_name)
{
    if (!is_plain_remote_file_name(remote_name))
        doc::throw_document_exception(translate(L"File recover failed."));
    const std::filesystem::path where(to_utf8(folder));
    std::error_code ec;
    if (!std::filesystem::is_directory(where, ec)) {
        std::filesystem::create_directories(where);
        std::filesystem::permissions(where, std::filesystem::perms::owner_all, ec);
    }
    return (where / to_utf8(remote_name)).string();
}

} // namespace net

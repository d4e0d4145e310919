#include "shell/settings.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "base/text.hpp"
#include "core/input_file.hpp"
#include "core/safe_file.hpp"
#include "shell/config.hpp"
#include "shell/encryption.hpp"
#include "shell/folders.hpp"

namespace cfg {

namespace {

// A settings file is a few lines; anything larger is not ours and is not read.
constexpr std::uintmax_t settings_file_limit = 64 * 1024;

std::mutex settings_mutex;

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::string bytes;
    if (!stdext::read_input_file(path, settings_file_limit, bytes))
        return lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The index of the line that sets `key`, or -1.
long find_key(const std::vector<std::string>& lines, const std::string& key)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() > key.size() && line[key.size()] == '=' && line.compare(0, key.size(), key) == 0)
            return static_cast<long>(i);
    }
    return -1;
}

void check_key(const std::wstring& key)
{
    bool ok = !key.empty();
    for (const wchar_t c : key)
        ok = ok && ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
                    c == L'_');
    if (!ok)
        throw std::invalid_argument("invalid device setting name");
}

} // namespace

bool get_legacy_dusko() { return get_config()->legacy_dusko; }

std::wstring get_device_settings_file()
{
    const std::filesystem::path key_file(to_utf8(vfs::get_encryption_key_file()));
    return from_utf8((key_file.parent_path() / "device-settings.cfg").string());
}

std::wstring get_device_setting(const std::wstring& key, const std::wstring& default_value)
{
    check_key(key);
    const std::string name = to_utf8(key);
    std::lock_guard<std::mutex> lock(settings_mutex);
    const std::vector<std::string> lines = read_lines(to_utf8(get_device_settings_file()));
    const long index = find_key(lines, name);
    if (index < 0)
        return default_value;
    return from_utf8(lines[static_cast<std::size_t>(index)].substr(name.size() + 1));
}

void set_device_setting(const std::wstring& key, const std::wstring& value)
{
    check_key(key);
    if (value.find_first_of(L"\r\n") != std::wstring::npos || value.find(L'\0') != std::wstring::npos)
        throw std::invalid_argument("a device setting holds no line end");
    const std::string name = to_utf8(key);
    const std::string line = name + "=" + to_utf8(value);

    std::lock_guard<std::mutex> lock(settings_mutex);
    const std::string path = to_utf8(get_device_settings_file());
    vfs::create_private_folder(from_utf8(std::filesystem::path(path).parent_path().string()));
    std::vector<std::string> lines = read_lines(path);
    const long index = find_key(lines, name);
    if (index < 0) {
        lines.push_back(line);
    } else {
        lines[static_cast<std::size_t>(index)] = line;
        // Later lines of the same key would never be read; they go.
        for (std::size_t i = lines.size(); i-- > static_cast<std::size_t>(index) + 1;)
            if (find_key({lines[i]}, name) == 0)
                lines.erase(lines.begin() + static_cast<long>(i));
    }
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    stdext::replace_file_contents(path, text, stdext::file_replacement_t::mode_e::private_e);
}

std::wstring get_device_secret(const std::wstring& key, const std::wstring& default_value)
{
    const std::wstring stored = get_device_setting(key, std::wstring());
    if (stored.empty())
        return default_value;
    return vfs::decrypt_text(stored);
}

void set_device_secret(const std::wstring& key, const std::wstring& value)
{
    set_device_setting(key, vfs::encrypt_text(value));
}

std::wstring get_service_user()
{
    const std::wstring user = get_device_setting(L"console-user", std::wstring());
    return user.empty() ? std::wstring(L"lumozefra") : user;
}

namespace {

// The port a device setting holds, or `default_port` unless it holds a number from 1 to 65535.
int port_setting(const wchar_t* key, int default_port)
{
    const std::wstring text = get_device_setting(key, std::wstring());
    try {
        std::size_t end = 0;
        const int port = std::stoi(text, &end);
        if (end == text.size() && port > 0 && port < 65536)
            return port;
    } catch (const std::exception&) {
    }
    return default_port;
}

} // namespace

int get_service_port()
{
    return port_setting(L"console-port", 22);
}

int get_gateway_tcp_port()
{
    return port_setting(L"gateway-tcp-port", 8002);
}

int get_gateway_http_port()
{
    return port_setting(L"gateway-http-port", 80);
}

} // namespace cfg

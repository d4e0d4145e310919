#include "customisation/manifests.hpp"

#include <fstream>

#include "base/text.hpp"
#include "panels/resource_packages.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"

namespace resources {

namespace {

std::string file_line(int base, const std::wstring& path)
{
    return "(file " + std::to_string(base) + " " + quote_script_path(path) + ")\n";
}

std::wstring manifest_path()
{
    return vfs::get_common_config_folder() + L"/sent.txt";
}

// Replaces the manifest with `text`, written as it stands (a line feed ends each line).
std::wstring write_manifest(const std::string& text)
{
    const std::wstring path = manifest_path();
    std::ofstream out(to_utf8(path), std::ios::binary | std::ios::trunc);
    out << text;
    return path;
}

} // namespace

std::string quote_script_path(const std::wstring& path)
{
    std::wstring rest = path;
    if (!rest.empty() && (rest.front() == L':' || rest.front() == L'\\' || rest.front() == L'/'))
        rest.erase(0, 1);
    std::string quoted = "\"";
    quoted += to_utf8(rest);
    quoted += '"';
    return quoted;
}

std::string make_logo_bitmap_line()
{
    const std::wstring working = vfs::get_common_config_folder() + logo_path;
    if (!vfs::file_exists(working))
        vfs::copy_file(working, skin_folder() + logo_path);
    return "(bitmap " + std::to_string(logo_bitmap_code) + " " + quote_script_path(logo_path) + ")\n";
}

std::wstring write_text_manifest()
{
    return write_manifest(file_line(text_messages_base, default_text_path) + make_logo_bitmap_line());
}

std::wstring write_vocal_manifest()
{
    std::string text = file_line(vocal_messages_base, vocal_skin_path);
    if (vfs::file_exists(vfs::get_common_config_folder() + default_text_path))
        text += file_line(text_messages_base, default_text_path);
    return write_manifest(text + make_logo_bitmap_line());
}

} // namespace resources

#include "ip/sip_sql.hpp"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/safe_file.hpp"
#include "panel_catalogue/catalogue_services.hpp"

namespace net {

std::wstring server_database_unavailable_text()
{
    return translate(L"Call-server database not available");
}

void write_server_database(const plant::plant_t& plant, std::ostream& out, const server_features_t& features,
                           plant::vertex_handle_t vertex, bool block_gateway)
{
    const auto& writer = plant::catalogue_services().write_server_database;
    if (!writer)
        doc::throw_document_exception(server_database_unavailable_text());
    writer(plant, out, features, vertex, block_gateway);
}

std::string to_crlf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    return out;
}

void write_server_database_file(const plant::plant_t& plant, const std::wstring& path,
                                const server_features_t& features, plant::vertex_handle_t vertex, bool block_gateway)
{
    std::ostringstream script;
    write_server_database(plant, script, features, vertex, block_gateway);
    const std::string bytes = to_crlf(script.str());

    const std::string file = to_utf8(path);
    const auto refuse = [&path] {
        throw doc::custom_exception(format_t(translate(L"Cannot write file %1")) % path);
    };
    try {
        stdext::replace_file_contents(file, bytes, stdext::file_replacement_t::mode_e::private_e);
    } catch (const std::exception&) {
        refuse();
    }
    // What the upload will read: the file on the disk, whole.
    std::error_code error;
    const auto size = std::filesystem::file_size(stdext::final_link_target(file), error);
    if (error || size != bytes.size())
        refuse();

    debug_line_t line;
    line.put_ascii("plant file in ");
    line.put_string(path.c_str());
}

} // namespace net

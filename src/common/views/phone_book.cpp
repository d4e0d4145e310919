#include "views/phone_book.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/safe_file.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"

namespace gui {

bool operator<(const phone_book_entry_t& a, const phone_book_entry_t& b)
{
    // Compared as UTF-16 units, so characters outside the basic plane (surrogates) sort
    // where they do in the files the program has always written.
    return std::make_tuple(to_utf16(a.name), to_utf16(a.code), to_utf16(a.location)) <
           std::make_tuple(to_utf16(b.name), to_utf16(b.code), to_utf16(b.location));
}

void phone_book_saver_txt_t::write_entry(std::ostream& out, const phone_book_entry_t& entry)
{
    out << to_utf8(entry.name) << ',' << to_utf8(entry.code) << ',' << to_utf8(entry.location) << '\n';
}

void phone_book_saver_html_t::write_header(std::ostream& out)
{
    out << "<html><head>\n"
        << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        << tag(to_utf8(translate(L"Plant phone book")), "title") << "</head><body>\n"
        << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
    write_row(out, {translate(L"Name"), translate(L"Code"), translate(L"Location")}, "th");
}

void phone_book_saver_html_t::write_footer(std::ostream& out) { out << "</table></body></html>"; }

void phone_book_saver_html_t::write_entry(std::ostream& out, const phone_book_entry_t& entry)
{
    write_row(out, entry, "td");
}

void phone_book_saver_html_t::write_row(std::ostream& out, const phone_book_entry_t& entry,
                                        const std::string& cell_tag)
{
    const std::string cells =
        tag(escape(entry.name), cell_tag) + tag(escape(entry.code), cell_tag) + tag(escape(entry.location), cell_tag);
    out << tag(cells, "tr") << '\n';
}

std::string phone_book_saver_html_t::tag(const std::string& text, const std::string& name)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

std::string phone_book_saver_html_t::escape(const std::wstring& text)
{
    static const std::pair<char, const char*> references[] = {
        {'"', "&quot;"}, {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}};
    std::string out;
    for (char byte : to_utf8(text)) {
        auto found = std::find_if(std::begin(references), std::end(references),
                                  [byte](const auto& reference) { return reference.first == byte; });
        if (found != std::end(references))
            out += found->second;
        else
            out += byte;
    }
    return out;
}

namespace {

template <class Saver>
std::unique_ptr<phone_book_saver_t> make_saver()
{
    return std::make_unique<Saver>();
}

const phone_book_format_t formats[] = {
    {L"Text", L".txt", &make_saver<phone_book_saver_txt_t>},
    {L"Html", L".html", &make_saver<phone_book_saver_html_t>},
    {nullptr, nullptr, nullptr},
};

} // namespace

const phone_book_format_t* phone_book_formats() { return formats; }

const phone_book_format_t& phone_book_format_for(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    if (dot != std::wstring::npos) {
        const std::wstring extension = path.substr(dot);
        for (const phone_book_format_t* format = formats; format->description; ++format)
            if (extension == format->extension)
                return *format;
    }
    return formats[0];
}

void collect_phone_book_entries(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                const std::wstring& location, std::vector<phone_book_entry_t>& entries)
{
    const plant::vertex_data_t& data = plant.data(vertex);
    if (auto* user = dynamic_cast<const plant::node_user_marlo_t*>(&data))
        if (!user->call_code_.empty())
            entries.push_back({data.get_name(), user->call_code_, location});

    plant::vertex_list_t children;
    plant::collect_child_nodes(plant, vertex, plant::tree_categories(), children);

    // Ancestors with a single child above the first branching one add nothing.
    std::wstring path = location;
    if (!path.empty())
        path += L'/';
    if (!path.empty() || children.size() >= 2)
        path += data.get_name();
    for (plant::vertex_handle_t child : children)
        collect_phone_book_entries(plant, child, path, entries);
}

std::vector<phone_book_entry_t> make_phone_book_entries(const plant::plant_t& plant)
{
    std::vector<phone_book_entry_t> entries;
    if (plant::vertex_handle_t root = plant::find_root_node(plant))
        collect_phone_book_entries(plant, root, std::wstring(), entries);
    std::stable_sort(entries.begin(), entries.end());
    return entries;
}

std::string render_phone_book(const plant::plant_t& plant, phone_book_saver_t& saver)
{
    std::ostringstream out;
    saver.write_header(out);
    for (const phone_book_entry_t& entry : make_phone_book_entries(plant))
        saver.write_entry(out, entry);
    saver.write_footer(out);
    return out.str();
}

void write_phone_book(const plant::plant_t& plant, const std::wstring& path)
{
    const std::unique_ptr<phone_book_saver_t> saver = phone_book_format_for(path).make_saver();
    const std::string bytes = render_phone_book(plant, *saver);
    stdext::file_replacement_t file(to_utf8(path));
    file.write(bytes.data(), bytes.size());
    file.commit();
}

void export_phone_book(const plant::plant_t& plant)
{
    std::wstring filter;
    for (const phone_book_format_t* format = formats; format->description; ++format)
        filter += vfs::make_file_filter(translate(format->description), format->extension,
                                        (format + 1)->description == nullptr);
    const std::wstring path = vfs::choose_file(false, filter, translate(L"Phone_book"));
    if (path.empty())
        return;
    try {
        write_phone_book(plant, path);
    } catch (const std::exception& error) {
        msg_box_t(mb_ok_e | mb_error_e) << format_t(translate(L"The phone book could not be written to %1.")) % path
                                        << L"\n" << from_utf8(error.what());
    }
}

void install_phone_book_export()
{
    main_window_commands().add(window_command::phone_book, [](const window_command_context_t& context) {
        if (context.document)
            export_phone_book(context.document->plant_);
    });
}

} // namespace gui

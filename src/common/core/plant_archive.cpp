// Archive kinds, the byte encoding of plant archives on disk, and the structural check
// after loading.
#include "core/plant_archive.hpp"

#include <algorithm>
#include <codecvt>
#include <cwctype>
#include <fstream>
#include <locale>
#include <set>

#include <boost/archive/detail/utf8_codecvt_facet.hpp>
#include <boost/serialization/nvp.hpp>

#include "base/control_chars.hpp"
#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/input_file.hpp"
#include "core/plant.hpp"
#include "core/plant_archive_io.hpp"
#include "core/progress_hook.hpp"

namespace plant {

namespace {

// Byte n is the character n and back (see with_byte_characters).
class byte_ctype_t : public std::ctype<wchar_t> {
protected:
    wchar_t do_widen(char c) const override { return static_cast<unsigned char>(c); }
    const char* do_widen(const char* low, const char* high, wchar_t* to) const override
    {
        for (; low != high; ++low, ++to)
            *to = static_cast<unsigned char>(*low);
        return high;
    }
    char do_narrow(wchar_t c, char otherwise) const override
    {
        return c >= 0 && c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : otherwise;
    }
    const wchar_t* do_narrow(const wchar_t* low, const wchar_t* high, char otherwise, char* to) const override
    {
        for (; low != high; ++low, ++to)
            *to = do_narrow(*low, otherwise);
        return high;
    }
};

std::locale utf8_locale()
{
    return with_byte_characters(std::locale(std::locale::classic(), new boost::archive::detail::utf8_codecvt_facet));
}

// Reading UTF-8: a byte sequence that is not UTF-8 (a stray or missing continuation byte,
// an overlong form, a code beyond U+10FFFF, an encoded surrogate) ends the input where it stands and is remembered, so that the read is refused
// (check_input_encoding) instead of going on with characters dropped around the fault
// (Boost's facet) or ending like a file cut short.
// Plant files are ASCII but for the odd name: runs of ASCII bytes are widened here in one
// pass, and only each other sequence goes through the base facet, one character at a time.
template <class Base>
class checked_codecvt_t : public Base {
public:
    bool failed() const { return failed_; }

protected:
    typename Base::result do_in(typename Base::state_type& state, const char* from, const char* from_end,
                                const char*& from_next, wchar_t* to, wchar_t* to_end,
                                wchar_t*& to_next) const override
    {
        typename Base::result result = Base::ok;
        while (from != from_end && to != to_end) {
            if (static_cast<unsigned char>(*from) < 0x80) {
                *to++ = static_cast<wchar_t>(*from++);
                continue;
            }
            // One character through the base facet: no more bytes than its lead byte asks.
            const char* next = from;
            wchar_t* made = to;
            result = Base::do_in(state, from, from + std::min(sequence_length(*from), from_end - from), next, to,
                                 to + 1, made);
            if (result == Base::ok && made == to)
                result = Base::partial; // no character was made
            if (result == Base::ok && *to >= 0xD800 && *to <= 0xDFFF)
                result = Base::error; // hand out what comes before the surrogate only
            if (result != Base::ok)
                break;
            from = next;
            to = made;
        }
        from_next = from;
        to_next = to;
        if (result == Base::error)
            failed_ = true;
        else if (result == Base::ok && from != from_end)
            result = Base::partial; // the output is full, as the base facet says it
        return result;
    }

    int do_length(typename Base::state_type& state, const char* from, const char* from_end,
                  std::size_t max) const override
    {
        const char* at = from;
        for (; at != from_end && max > 0; --max) {
            if (static_cast<unsigned char>(*at) < 0x80) {
                ++at;
                continue;
            }
            const int used = Base::do_length(state, at, at + std::min(sequence_length(*at), from_end - at), 1);
            if (used <= 0)
                break;
            at += used;
        }
        return static_cast<int>(at - from);
    }

private:
    // The bytes a UTF-8 sequence with this lead byte has; 1 for a byte that leads none (the
    // base facet refuses it).
    static std::ptrdiff_t sequence_length(char lead)
    {
        const auto byte = static_cast<unsigned char>(lead);
        return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3
                              : byte >= 0xC0   ? 2
                                               : 1;
    }

    mutable bool failed_ = false;
};

using strict_utf8_t = checked_codecvt_t<std::codecvt_utf8<wchar_t>>;

std::locale strict_utf8_locale()
{
    return with_byte_characters(std::locale(std::locale::classic(), new strict_utf8_t));
}

// UTF-16LE code units; characters outside the basic plane as surrogate pairs.
std::locale utf16le_locale()
{
    return with_byte_characters(std::locale(
        std::locale::classic(), new std::codecvt_utf16<wchar_t, 0x10FFFF, std::codecvt_mode::little_endian>));
}

} // namespace

std::locale with_byte_characters(const std::locale& base)
{
    if (dynamic_cast<const byte_ctype_t*>(&std::use_facet<std::ctype<wchar_t>>(base)))
        return base;
    return std::locale(base, new byte_ctype_t);
}

void pass_narrow_bytes(std::basic_ios<wchar_t>& stream)
{
    if (!dynamic_cast<const byte_ctype_t*>(&std::use_facet<std::ctype<wchar_t>>(stream.getloc())))
        stream.imbue(with_byte_characters(stream.getloc()));
}

archive_kind_e archive_kind_for_path(const std::wstring& path)
{
    const auto slash = path.find_last_of(L"/\\");
    const auto dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return archive_kind_e::xml_e;
    return path.compare(dot, std::wstring::npos, L".txt") == 0 ? archive_kind_e::text_e : archive_kind_e::xml_e;
}

std::string native_path(const std::wstring& path)
{
    return to_utf8(path);
}

std::unique_ptr<std::wistream> open_archive_input(const std::wstring& path, archive_kind_e kind, std::string* error)
{
    stdext::input_file_t file(native_path(path), max_plant_file_bytes);
    if (!file) {
        if (error)
            *error = file.error();
        return nullptr;
    }
    bool utf16 = false;
    if (kind == archive_kind_e::text_e) {
        // A text archive begins with the digits of its signature length, so a zero second
        // byte means 16-bit units.
        char head[2] = {1, 1};
        utf16 = file.read_at(0, head, 2) == 2 && head[1] == 0;
    }
    return file.release_wide_stream(utf16 ? utf16le_locale() : strict_utf8_locale());
}

std::unique_ptr<std::wostream> open_archive_output(const std::wstring& path, archive_kind_e)
{
    auto out = std::make_unique<std::wofstream>();
    out->imbue(utf8_locale());
    out->open(native_path(path), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out->is_open())
        return nullptr;
    return out;
}

void prepare_archives()
{
    register_core_export_keys();
    auto& progress = node_services().archive_progress;
    if (!progress)
        progress = [](int step) { doc::report_progress(step); };
}

void text_guard_buffer_t::throw_if_refused() const
{
    if (refused_)
        throw forbidden_text_error_t(to_utf8(
            std::wstring(translate(L"A text holds a control character that a plant file cannot hold:")) +
            L" \"" + format_text(L"\\x%02X", static_cast<unsigned>(character_)) + L"\""));
}

std::wstreambuf::int_type text_guard_buffer_t::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const wchar_t character = traits_type::to_char_type(c);
    if (refused_ || !target_ || is_forbidden_control(character)) {
        if (!refused_ && target_) {
            refused_ = true;
            character_ = character;
        }
        return traits_type::eof();
    }
    return target_->sputc(character);
}

std::streamsize text_guard_buffer_t::xsputn(const wchar_t* s, std::streamsize n)
{
    if (refused_ || !target_)
        return 0;
    for (std::streamsize i = 0; i < n; ++i) {
        if (is_forbidden_control(s[i])) {
            refused_ = true;
            character_ = s[i];
            return i > 0 ? target_->sputn(s, i) : 0;
        }
    }
    return target_->sputn(s, n);
}

int text_guard_buffer_t::sync()
{
    return target_ ? target_->pubsync() : -1;
}

const wchar_t* xml_archive_header()
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
           L"<!DOCTYPE boost_serialization>\n"
           L"<boost_serialization signature=\"serialization::archive\" version=\"11\">\n";
}

const wchar_t* text_archive_header()
{
    // The signature as a counted string, the library version, and the separator before
    // the first item.
    return L"22 serialization::archive 11 ";
}

void check_input_encoding(const std::wistream& in)
{
    const std::locale locale = in.getloc();
    if (std::has_facet<strict_utf8_t>(locale) && std::use_facet<strict_utf8_t>(locale).failed())
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a byte sequence that is not of the file's encoding");
}

void check_archive_library_version(unsigned version)
{
    if (version > boost::archive::BOOST_ARCHIVE_VERSION())
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_version);
}

void check_xml_archive_end(std::wistream& in)
{
    static const std::wstring end_tag = L"</boost_serialization>";
    std::wstring rest;
    wchar_t c;
    while (rest.size() <= end_tag.size() + 64 && in.get(c))
        if (!std::iswspace(static_cast<wint_t>(c)))
            rest.push_back(c);
    if (rest != end_tag)
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
}

void check_loaded_plant(const plant_t& plant)
{
    const graph_t& graph = plant.graph();
    const std::size_t vertices = boost::num_vertices(graph);
    if (vertices > max_archive_vertices || boost::num_edges(graph) > max_archive_edges)
        throw archive_content_error_t("the plant has more vertices or edges than a plant file may hold");
    std::vector<const vertex_data_t*> contents;
    contents.reserve(vertices);
    for (auto [it, end] = boost::vertices(graph); it != end; ++it) {
        const vertex_t& vertex = graph[*it];
        if (!vertex.data_)
            throw archive_content_error_t("the vertex with id " + std::to_string(vertex.id_) + " holds no node or pad");
        contents.push_back(vertex.data_.get());
        if (vertex.data_->type() == pad_e) {
            const int category = vertex.data_->category();
            if (category < 0 || category > last_category_e)
                throw archive_content_error_t(to_utf8(translate(L"Data corrupted.")));
        }
    }
    // An archive can hand one object to several pointers; a vertex owns its node.
    std::sort(contents.begin(), contents.end());
    if (std::adjacent_find(contents.begin(), contents.end()) != contents.end())
        throw archive_content_error_t("two vertices hold the same node or pad");
    // The id index is current after a load (and after every edit of the plant).
    const auto& ids = plant.id_index();
    if (ids.size() != vertices)
        throw archive_content_error_t("two vertices share an id");
    if (!ids.empty() && ids.begin()->first == 0)
        throw archive_content_error_t("a vertex has the id 0");
    const std::uint32_t highest = ids.empty() ? 0 : ids.rbegin()->first;
    if (plant.get_next_id() <= highest)
        throw archive_content_error_t("the id counter " + std::to_string(plant.get_next_id()) +
                                      " does not lie above the highest id " + std::to_string(highest));
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        if (!plant.contains(boost::source(*it, graph)) || !plant.contains(boost::target(*it, graph)))
            throw archive_content_error_t("an edge ends outside the plant");
    }
    check_loaded_links(plant);
}

void throw_archive_damage(const std::wstring& cause)
{
    throw archive_damage_error_t(to_utf8(std::wstring(translate(L"Data corrupted.")) + L" " + cause));
}

void check_loaded_links(const plant_t& plant)
{
    // A link the editing commands never make would be "repaired" by the upgrade after the
    // load, differently at every load (a pad owned twice is even deleted twice): the plant
    // would change without a word, so the file is refused.
    const graph_t& graph = plant.graph();
    auto is_pad = [&](vertex_handle_t vertex) { return graph[vertex].data_->type() == pad_e; };
    std::size_t index = 0;
    for (auto [it, end] = boost::edges(graph); it != end; ++it, ++index) {
        const vertex_handle_t u = boost::source(*it, graph);
        const vertex_handle_t v = boost::target(*it, graph);
        const std::int32_t color = graph[*it].color;
        if (color < attach_color_e || color > own_pad_color_e)
            throw_archive_damage(
                (format_t(translate(L"Link %1 of the plant is of the unknown kind %2.")) % index % color).str());
        if (u == v)
            throw_archive_damage(
                (format_t(translate(L"Link %1 of the plant joins a vertex to itself.")) % index).str());
        if (!is_pad(u) && !is_pad(v))
            throw_archive_damage(
                (format_t(translate(L"Link %1 of the plant joins two devices without a pad between them.")) % index)
                    .str());
        if (color == own_pad_color_e && is_pad(u) && is_pad(v))
            throw_archive_damage(
                (format_t(translate(L"Link %1 of the plant makes a pad the owner of a pad.")) % index).str());
    }
    // A pad has one owner at most: its ownership link.
    for (auto [it, end] = boost::vertices(graph); it != end; ++it) {
        if (!is_pad(*it))
            continue;
        std::size_t owners = 0;
        for (auto [edge, edges_end] = boost::out_edges(*it, graph); edge != edges_end; ++edge)
            if (graph[*edge].color == own_pad_color_e)
                ++owners;
        if (owners > 1)
            throw_archive_damage(
                (format_t(translate(L"The pad with id %1 has %2 owners.")) % graph[*it].id_ % owners).str());
    }
}

namespace {
thread_local loaded_objects_t* current_loaded_objects = nullptr;
} // namespace

void note_loaded_vertex_data(vertex_data_t* data)
{
    if (current_loaded_objects)
        current_loaded_objects->made_.push_back(data);
}

void forget_loaded_vertex_data(const vertex_data_t* data)
{
    if (current_loaded_objects)
        std::erase(current_loaded_objects->made_, data);
}

loaded_objects_t::loaded_objects_t() : previous_(current_loaded_objects)
{
    current_loaded_objects = this;
}

loaded_objects_t::~loaded_objects_t()
{
    current_loaded_objects = previous_;
}

void loaded_objects_t::destroy_unowned(const plant_t* plant)
{
    std::set<const vertex_data_t*> held;
    if (plant) {
        const graph_t& graph = plant->graph();
        for (auto [it, end] = boost::vertices(graph); it != end; ++it)
            held.insert(graph[*it].data_.get());
    }
    for (vertex_data_t* data : made_) {
        if (!held.count(data)) {
            delete data;
            break;
        }
    }
    made_.clear();
}

void save_plant(std::wostream& out, archive_kind_e kind, const plant_t& plant)
{
    write_archive(out, kind, [&](auto& archive) { archive << boost::serialization::make_nvp("plant_", plant); });
}

void load_plant(std::wistream& in, archive_kind_e kind, plant_t& plant)
{
    loaded_objects_t made;
    try {
        read_archive(in, kind, [&](auto& archive) { archive >> boost::serialization::make_nvp("plant_", plant); });
    } catch (...) {
        made.destroy_unowned(&plant);
        plant.clear();
        throw;
    }
    try {
        check_loaded_plant(plant);
    } catch (...) {
        plant.clear();
        throw;
    }
}

} // namespace plant

// The output archive of XML plant files and the archive implementation templates made for it.
#include "core/plant_oarchive.hpp"

#include <charconv>
#include <cstring>

#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_xml_oarchive.ipp>
#include <boost/archive/impl/xml_woarchive_impl.ipp>

#include "base/control_chars.hpp"
#include "base/text.hpp"
#include "core/archive_errors.hpp"

namespace boost::archive {
template class detail::archive_serializer_map<plant::plant_xml_oarchive_t>;
template class basic_xml_oarchive<plant::plant_xml_oarchive_t>;
template class xml_woarchive_impl<plant::plant_xml_oarchive_t>;
} // namespace boost::archive

namespace plant {

namespace {

// Printable ASCII that XML writes as it stands.
bool is_plain(wchar_t c)
{
    return c >= L' ' && c <= L'~' && c != L'&' && c != L'<' && c != L'>' && c != L'"' && c != L'\'';
}

} // namespace

void throw_forbidden_text(const std::wstring& text)
{
    std::wstring shown;
    for (wchar_t c : text)
        shown += is_forbidden_control(c) ? format_text(L"\\x%02X", static_cast<unsigned>(c)) : std::wstring(1, c);
    throw forbidden_text_error_t(to_utf8(translate(L"A text holds a control character that a plant file cannot hold:")) +
                                 " \"" + to_utf8(shown) + "\"");
}

plant_xml_oarchive_t::plant_xml_oarchive_t(std::wostream& os, unsigned int flags) : xml_woarchive_impl(os, flags) {}

plant_xml_oarchive_t::~plant_xml_oarchive_t() = default;

void plant_xml_oarchive_t::write(const wchar_t* s, std::size_t length)
{
    std::wstreambuf* buffer = os.rdbuf();
    if (os.fail() || !buffer ||
        buffer->sputn(s, static_cast<std::streamsize>(length)) != static_cast<std::streamsize>(length)) {
        os.setstate(std::ios::badbit);
        boost::serialization::throw_exception(
            boost::archive::archive_exception(boost::archive::archive_exception::output_stream_error));
    }
}

void plant_xml_oarchive_t::put(wchar_t c)
{
    write(&c, 1);
}

void plant_xml_oarchive_t::put(const char* s)
{
    // The archive's own markup: plain ASCII.
    wchar_t wide[64];
    std::size_t length = 0;
    for (; *s; ++s) {
        wide[length++] = static_cast<unsigned char>(*s);
        if (length == sizeof wide / sizeof wide[0]) {
            write(wide, length);
            length = 0;
        }
    }
    write(wide, length);
}

void plant_xml_oarchive_t::save(const char* s)
{
    // Element names and class names: plain ASCII as a rule.
    const std::size_t length = std::strlen(s);
    wchar_t wide[128];
    if (length <= sizeof wide / sizeof wide[0]) {
        bool plain = true;
        for (std::size_t i = 0; i < length && plain; ++i) {
            wide[i] = static_cast<unsigned char>(s[i]);
            plain = is_plain(wide[i]);
        }
        if (plain) {
            write(wide, length);
            return;
        }
    }
    xml_woarchive_impl::save(s);
}

void plant_xml_oarchive_t::save(const std::string& s)
{
    if (has_forbidden_control(s))
        throw_forbidden_text(from_utf8(s));
    xml_woarchive_impl::save(s);
}

void plant_xml_oarchive_t::save(const std::wstring& s)
{
    if (has_forbidden_control(s))
        throw_forbidden_text(s);
    for (wchar_t c : s) {
        if (c == L'&' || c == L'<' || c == L'>' || c == L'"' || c == L'\'') {
            xml_woarchive_impl::save(s);
            return;
        }
    }
    write(s.data(), s.size());
}

template <class T>
void plant_xml_oarchive_t::save_integer(T t)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, t).ptr;
    wchar_t wide[24];
    const std::size_t length = static_cast<std::size_t>(end - digits);
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = static_cast<wchar_t>(digits[i]);
    write(wide, length);
}

void plant_xml_oarchive_t::save(short t) { save_integer(t); }
void plant_xml_oarchive_t::save(unsigned short t) { save_integer(t); }
void plant_xml_oarchive_t::save(int t) { save_integer(t); }
void plant_xml_oarchive_t::save(unsigned int t) { save_integer(t); }
void plant_xml_oarchive_t::save(long t) { save_integer(t); }
void plant_xml_oarchive_t::save(unsigned long t) { save_integer(t); }
void plant_xml_oarchive_t::save(long long t) { save_integer(t); }
void plant_xml_oarchive_t::save(unsigned long long t) { save_integer(t); }

} // namespace plant

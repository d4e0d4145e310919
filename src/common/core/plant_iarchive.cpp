// The input archives of plant files: the copy of Boost's class and object tables with
// its checks, and the archive implementation templates made for our two archives.
#include "core/plant_iarchive.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

// The implementation of Boost's wide archive templates, for our archive classes.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/basic_xml_iarchive.ipp>
#include <boost/archive/impl/text_wiarchive_impl.ipp>
#include <boost/archive/impl/xml_wiarchive_impl.ipp>
#include <boost/serialization/void_cast.hpp>

#include "base/control_chars.hpp"
#include "base/text.hpp"

namespace boost::archive {
template class detail::archive_serializer_map<plant::plant_xml_iarchive_t>;
template class basic_xml_iarchive<plant::plant_xml_iarchive_t>;
template class xml_wiarchive_impl<plant::plant_xml_iarchive_t>;
template class detail::archive_serializer_map<plant::plant_text_iarchive_t>;
template class basic_text_iarchive<plant::plant_text_iarchive_t>;
template class text_wiarchive_impl<plant::plant_text_iarchive_t>;
} // namespace boost::archive

namespace plant {

using boost::archive::archive_exception;
using boost::archive::detail::basic_iserializer;
using boost::archive::detail::basic_pointer_iserializer;
using boost::serialization::extended_type_info;

namespace {

[[noreturn]] void refuse(const char* reason)
{
    throw archive_exception(archive_exception::input_stream_error, reason);
}

// The class the file names for a new class id, with its pointer serializer for the archive.
template <class Archive>
void check_class_name_of(archive_tables_t& tables, const char* name)
{
    const extended_type_info* type = name[0] != '\0' ? extended_type_info::find(name) : nullptr;
    const basic_pointer_iserializer* bpis = nullptr;
    if (type)
        bpis = static_cast<const basic_pointer_iserializer*>(
            boost::archive::detail::archive_serializer_map<Archive>::find(*type));
    tables.check_class_name(type, bpis);
}


// ---- reading XML straight from the stream buffer -------------------------------------------------

std::wstreambuf& xml_buffer(std::wistream& is)
{
    std::wstreambuf* buffer = is.rdbuf();
    if (!buffer || !is)
        refuse("the input stream failed");
    return *buffer;
}

bool is_eof(wint_t c)
{
    return std::wstreambuf::traits_type::eq_int_type(static_cast<std::wstreambuf::int_type>(c),
                                                     std::wstreambuf::traits_type::eof());
}

bool is_space(wint_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

bool is_name_start(wint_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':';
}

bool is_name_char(wint_t c)
{
    return is_name_start(c) || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-';
}

// Skips XML white space; true when there was some.
bool skip_space(std::wstreambuf& in)
{
    bool skipped = false;
    while (is_space(in.sgetc())) {
        in.sbumpc();
        skipped = true;
    }
    return skipped;
}

void expect(std::wstreambuf& in, wchar_t c)
{
    if (in.sgetc() != static_cast<wint_t>(c))
        refuse("unexpected character");
    in.sbumpc();
}

// Reads a tag's name. With `expected`, the name must be exactly that one, and nothing
// past the first character that differs is read.
void read_name(std::wstreambuf& in, const char* expected)
{
    constexpr std::size_t longest = 1024;
    if (!is_name_start(in.sgetc()))
        refuse("a tag without a name");
    std::size_t length = 0;
    for (wint_t c = in.sgetc(); is_name_char(c); c = in.sgetc()) {
        if (expected ? expected[length] != static_cast<char>(c) : length >= longest)
            refuse("a tag of another name");
        in.sbumpc();
        ++length;
    }
    if (expected && expected[length] != '\0')
        refuse("a tag of another name");
}

// Reads an attribute's name into `name` (NUL-terminated); longer names are no attribute
// of an archive.
void read_attribute_name(std::wstreambuf& in, char* name, std::size_t size)
{
    if (!is_name_start(in.sgetc()))
        refuse("an attribute without a name");
    std::size_t length = 0;
    for (wint_t c = in.sgetc(); is_name_char(c); c = in.sgetc()) {
        if (length + 1 >= size)
            refuse("an unknown attribute");
        name[length++] = static_cast<char>(c);
        in.sbumpc();
    }
    name[length] = '\0';
}

// Decimal digits (at least one) of a value not above `highest`.
std::uint64_t read_unsigned(std::wstreambuf& in, std::uint64_t highest)
{
    wint_t c = in.sgetc();
    if (c < L'0' || c > L'9')
        refuse("a number without digits");
    std::uint64_t value = 0;
    for (; c >= L'0' && c <= L'9'; c = in.sgetc()) {
        const unsigned digit = static_cast<unsigned>(c - L'0');
        if (value > (highest - digit) / 10)
            refuse("a number out of range");
        value = value * 10 + digit;
        in.sbumpc();
    }
    return value;
}

std::int64_t read_signed(std::wstreambuf& in, std::int64_t lowest, std::int64_t highest)
{
    const bool negative = in.sgetc() == L'-';
    if (negative || in.sgetc() == L'+')
        in.sbumpc();
    if (negative) {
        const std::uint64_t magnitude = read_unsigned(in, static_cast<std::uint64_t>(-(lowest + 1)) + 1);
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }
    return static_cast<std::int64_t>(read_unsigned(in, static_cast<std::uint64_t>(highest)));
}

// The character of an entity or character reference whose "&" was read.
wchar_t read_reference(std::wstreambuf& in)
{
    char text[12];
    std::size_t length = 0;
    for (wint_t c = in.sgetc(); c != L';'; c = in.sgetc()) {
        if (is_eof(c) || c > L'~' || length + 1 >= sizeof text)
            refuse("an unknown reference");
        text[length++] = static_cast<char>(c);
        in.sbumpc();
    }
    in.sbumpc();
    text[length] = '\0';
    static const struct {
        const char* name;
        wchar_t c;
    } entities[] = {{"amp", L'&'}, {"lt", L'<'}, {"gt", L'>'}, {"apos", L'\''}, {"quot", L'"'}};
    for (const auto& entity : entities)
        if (std::strcmp(text, entity.name) == 0)
            return entity.c;
    if (text[0] != '#' || text[1] == '\0')
        refuse("an unknown reference");
    const bool hex = text[1] == 'x';
    const char* digits = text + (hex ? 2 : 1);
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits, &end, hex ? 16 : 10);
    // A character of Unicode; no sign, space or other text in the number.
    if (*digits == '\0' || !std::isxdigit(static_cast<unsigned char>(*digits)) || *end != '\0' || code == 0 ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        refuse("a character reference out of range");
    return static_cast<wchar_t>(code);
}
} // namespace

// ---- the tables ------------------------------------------------------------------------------

archive_tables_t::archive_tables_t(std::uint64_t input_limit) : input_limit_(input_limit) {}

int archive_tables_t::register_class(const basic_iserializer& bis)
{
    const auto [it, inserted] = class_ids_.emplace(&bis.get_eti(), static_cast<int>(classes_.size()));
    if (inserted)
        classes_.push_back({&bis, false});
    return it->second;
}

void archive_tables_t::initialize(int class_id)
{
    class_t& entry = classes_[static_cast<std::size_t>(class_id)];
    if (!entry.initialized) {
        entry.initialized = true;
        // Boost reads the class information next (class_id_optional, tracking, version).
        class_info_due_ = entry.bis->class_info();
    }
}

void archive_tables_t::expect_no_class_info() const
{
    // Boost reads the class information right after it met the class: anything else
    // between means that these tables went out of step with Boost's.
    if (class_info_due_)
        plant::refuse("the class information of a new class is missing");
}

bool archive_tables_t::is_compatible(const extended_type_info& type, const pointer_t& pointer) const
{
    if (type == *pointer.type)
        return true;
    // Boost's own casts between registered classes are offsets (no class of a plant file
    // has a virtual base), so an aligned address that is no object is enough to ask.
    alignas(std::max_align_t) static const unsigned char probe[64] = {};
    return boost::serialization::void_upcast(type, *pointer.type, probe) != nullptr;
}

void archive_tables_t::note_registered(const basic_iserializer& bis)
{
    expect_no_class_info();
    register_class(bis);
}

void archive_tables_t::note_object(const basic_iserializer& bis)
{
    expect_no_class_info();
    // Boost reads the object id of the object next when the class is tracked.
    next_object_id_ = owner_e::object_e;
    initialize(register_class(bis));
}

void archive_tables_t::begin_pointer(const extended_type_info& type)
{
    expect_no_class_info();
    pointers_.push_back({&type, false, step_e::done_e, -1});
}

void archive_tables_t::note_pointer_read(const basic_pointer_iserializer* static_bpis)
{
    expect_no_class_info();
    if (pointers_.empty() || pointers_.back().step != step_e::done_e || pointers_.back().class_id != -1)
        plant::refuse("a pointer read out of step");
    pointer_t& pointer = pointers_.back();
    // Boost reads a class name for a new class when the pointer's type is abstract or
    // polymorphic; otherwise the new class is the pointer's type itself.
    pointer.reads_name = !static_bpis || static_bpis->get_basic_serializer().is_polymorphic();
    pointer.step = step_e::id_e;
    next_object_id_ = owner_e::none_e;
}

void archive_tables_t::end_pointer()
{
    if (!pointers_.empty())
        pointers_.pop_back();
}

void archive_tables_t::check_class_id(int id)
{
    expect_no_class_info();
    if (pointers_.empty() || pointers_.back().step != step_e::id_e)
        plant::refuse("a class id out of step");
    pointer_t& pointer = pointers_.back();
    next_object_id_ = owner_e::none_e;
    if (id == -1) {
        pointer.step = step_e::done_e;  // the null pointer
        return;
    }
    if (id < -1 || static_cast<std::size_t>(id) > classes_.size())
        plant::refuse("a class id out of range");
    if (static_cast<std::size_t>(id) == classes_.size()) {
        // A new class: Boost registers the class named next under this id. Without a
        // name it would register the pointer's own type, which it already has.
        if (!pointer.reads_name)
            plant::refuse("a new class id for the pointer's own class");
        pointer.class_id = id;
        pointer.step = step_e::name_e;
        return;
    }
    const class_t& entry = classes_[static_cast<std::size_t>(id)];
    if (!entry.bis->get_bpis_ptr())
        plant::refuse("a pointer to a class that is read only as an object");
    if (!is_compatible(entry.bis->get_eti(), pointer))
        plant::refuse("a pointer to a class of another type");
    pointer.class_id = id;
    pointer.step = step_e::done_e;
    initialize(id);
    next_object_id_ = owner_e::pointer_e;
    next_object_class_ = id;
}

void archive_tables_t::check_class_name(const extended_type_info* type, const basic_pointer_iserializer* bpis)
{
    expect_no_class_info();
    if (pointers_.empty() || pointers_.back().step != step_e::name_e)
        plant::refuse("a class name out of step");
    pointer_t& pointer = pointers_.back();
    if (!type || !bpis)
        throw archive_exception(archive_exception::unregistered_class);
    const basic_iserializer& bis = bpis->get_basic_serializer();
    // Boost would give the class its old id and then use the new one.
    if (class_ids_.count(&bis.get_eti()) != 0)
        plant::refuse("a new class id for a class met before");
    if (!is_compatible(bis.get_eti(), pointer))
        plant::refuse("a pointer to a class of another type");
    if (register_class(bis) != pointer.class_id)
        plant::refuse("a class id out of step");
    pointer.step = step_e::done_e;
    initialize(pointer.class_id);
    next_object_id_ = owner_e::pointer_e;
    next_object_class_ = pointer.class_id;
}

void archive_tables_t::check_class_info()
{
    if (!class_info_due_)
        plant::refuse("class information out of step");
    class_info_due_ = false;
}

void archive_tables_t::check_object_id(std::uint64_t id)
{
    expect_no_class_info();
    const owner_e owner = next_object_id_;
    next_object_id_ = owner_e::none_e;
    const bool known = id < objects_.size();
    switch (owner) {
    case owner_e::none_e:
        plant::refuse("an object id out of step");
    case owner_e::object_e:
        // An object read again is skipped by Boost; a new one is added to its table.
        if (!known)
            objects_.push_back({-1});
        return;
    case owner_e::pointer_e:
        // Boost hands out the object as the pointer's class: it must be one made through a
        // pointer of exactly that class.
        if (known) {
            if (objects_[static_cast<std::size_t>(id)].class_id != next_object_class_)
                plant::refuse("a pointer to an object of another class");
        } else {
            objects_.push_back({next_object_class_});
        }
        return;
    }
}

void archive_tables_t::check_length(std::uint64_t length) const
{
    if (length > input_limit_)
        plant::refuse("a length larger than the input");
}

// ---- the archives ------------------------------------------------------------------------------

plant_xml_iarchive_t::plant_xml_iarchive_t(std::wistream& is, unsigned int flags, std::uint64_t input_limit)
    : checked_iarchive_t(is, flags | boost::archive::no_xml_tag_checking, input_limit)
{
    if (0 == (flags & boost::archive::no_header))
        init();
}

plant_xml_iarchive_t::~plant_xml_iarchive_t() = default;

void plant_xml_iarchive_t::load_override(boost::archive::class_name_type& t)
{
    // Boost would convert the name to multibyte characters into the key buffer without
    // bounds; export keys are plain ASCII.
    const std::wstring& name = gimpl->rv.class_name;
    if (name.size() > BOOST_SERIALIZATION_MAX_KEY_SIZE - 1)
        throw archive_exception(archive_exception::invalid_class_name);
    char* key = t;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] <= L' ' || name[i] > L'~')
            throw archive_exception(archive_exception::invalid_class_name);
        key[i] = static_cast<char>(name[i]);
    }
    key[name.size()] = '\0';
    check_class_name_of<plant_xml_iarchive_t>(tables_, key);
}

void plant_xml_iarchive_t::load_start(const char* name)
{
    if (!name)
        return;
    std::wstreambuf& in = xml_buffer(is);
    skip_space(in);
    expect(in, L'<');
    // The outermost item is not checked (as in Boost).
    read_name(in, depth_ > 0 ? name : nullptr);
    auto& rv = gimpl->rv;
    rv.class_name.clear();
    // The attributes, each after white space; what Boost does not name is refused.
    for (;;) {
        const bool spaced = skip_space(in);
        if (in.sgetc() == L'>') {
            in.sbumpc();
            break;
        }
        if (!spaced)
            refuse("an attribute without white space before it");
        char attribute[24];
        read_attribute_name(in, attribute, sizeof attribute);
        skip_space(in);
        expect(in, L'=');
        skip_space(in);
        expect(in, L'"');
        if (std::strcmp(attribute, "class_id") == 0 || std::strcmp(attribute, "class_id_reference") == 0) {
            rv.class_id = static_cast<std::int_least16_t>(read_signed(in, INT_LEAST16_MIN, INT_LEAST16_MAX));
        } else if (std::strcmp(attribute, "object_id") == 0 || std::strcmp(attribute, "object_id_reference") == 0) {
            expect(in, L'_');
            rv.object_id = static_cast<std::uint_least32_t>(read_unsigned(in, UINT32_MAX));
        } else if (std::strcmp(attribute, "class_name") == 0) {
            // Export keys are short plain names; Boost refuses anything longer.
            for (wint_t c = in.sgetc(); c != L'"'; c = in.sgetc()) {
                if (is_eof(c) || rv.class_name.size() >= BOOST_SERIALIZATION_MAX_KEY_SIZE)
                    refuse("a class name too long");
                rv.class_name.push_back(static_cast<wchar_t>(c));
                in.sbumpc();
            }
        } else if (std::strcmp(attribute, "tracking_level") == 0) {
            rv.tracking_level = read_unsigned(in, UINT_MAX) != 0;
        } else if (std::strcmp(attribute, "version") == 0) {
            rv.version = static_cast<unsigned int>(read_unsigned(in, UINT_MAX));
        } else {
            refuse("an unknown attribute");
        }
        expect(in, L'"');
    }
    ++depth_;
}

void plant_xml_iarchive_t::load_end(const char* name)
{
    if (!name)
        return;
    std::wstreambuf& in = xml_buffer(is);
    skip_space(in);
    expect(in, L'<');
    expect(in, L'/');
    // The outermost item is not checked (as in Boost).
    const bool checked = depth_ > 1;
    if (depth_ > 0)
        --depth_;
    try {
        read_name(in, checked ? name : nullptr);
    } catch (const archive_exception&) {
        throw boost::archive::xml_archive_exception(boost::archive::xml_archive_exception::xml_archive_tag_mismatch,
                                                    name);
    }
    skip_space(in);
    expect(in, L'>');
}

void plant_xml_iarchive_t::load(std::wstring& s)
{
    std::wstreambuf& in = xml_buffer(is);
    // The content up to the end tag; the end tag itself is left for load_end. It is gathered
    // in a buffer kept from one text to the next, so the item gets one block of its size.
    thread_local std::wstring text;
    text.clear();
    for (;;) {
        const wint_t c = in.sgetc();
        if (c == L'<')
            break;
        if (is_eof(c))
            refuse("the input ends inside a text");
        in.sbumpc();
        const wchar_t read = c == L'&' ? read_reference(in) : static_cast<wchar_t>(c);
        if (is_forbidden_control(read))
            refuse("a control character in a text");
        text.push_back(read);
    }
    s.assign(text);
    // A long text is not held on to by the thread.
    if (text.capacity() > 4096)
        std::wstring().swap(text);
}

void plant_xml_iarchive_t::load(std::string& s)
{
    xml_wiarchive_impl::load(s);
    if (has_forbidden_control(s))
        refuse("a control character in a text");
}

template <class T>
void plant_xml_iarchive_t::load_integer(T& t)
{
    std::wstreambuf& in = xml_buffer(is);
    if constexpr (std::is_signed_v<T>)
        t = static_cast<T>(read_signed(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    else
        t = static_cast<T>(read_unsigned(in, std::numeric_limits<T>::max()));
}

void plant_xml_iarchive_t::load(short& t) { load_integer(t); }
void plant_xml_iarchive_t::load(unsigned short& t) { load_integer(t); }
void plant_xml_iarchive_t::load(int& t) { load_integer(t); }
void plant_xml_iarchive_t::load(unsigned int& t) { load_integer(t); }
void plant_xml_iarchive_t::load(long& t) { load_integer(t); }
void plant_xml_iarchive_t::load(unsigned long& t) { load_integer(t); }
void plant_xml_iarchive_t::load(long long& t) { load_integer(t); }
void plant_xml_iarchive_t::load(unsigned long long& t) { load_integer(t); }

plant_text_iarchive_t::plant_text_iarchive_t(std::wistream& is, unsigned int flags, std::uint64_t input_limit)
    : checked_iarchive_t(is, flags, input_limit)
{
    if (0 == (flags & boost::archive::no_header))
        init();
}

plant_text_iarchive_t::~plant_text_iarchive_t() = default;

void plant_text_iarchive_t::load_override(boost::archive::class_name_type& t)
{
    boost::archive::text_wiarchive_impl<plant_text_iarchive_t>::load_override(t);
    check_class_name_of<plant_text_iarchive_t>(tables_, t);
}

// As Boost's, with the length checked before anything is allocated and the end of the
// input noticed.
void plant_text_iarchive_t::load(std::string& s)
{
    std::size_t size = 0;
    *this->This() >> size;
    tables_.check_length(size);
    is.get();  // the separating space
    s.clear();
    s.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = is.get();
        if (std::wistream::traits_type::eq_int_type(c, std::wistream::traits_type::eof()))
            throw archive_exception(archive_exception::input_stream_error);
        s += is.narrow(std::wistream::traits_type::to_char_type(c), '\0');
    }
    // The texts the XML archive refuses (base/control_chars.hpp) are refused here too.
    if (has_forbidden_control(s))
        refuse("a control character in a text");
}

void plant_text_iarchive_t::load(std::wstring& s)
{
    std::size_t size = 0;
    *this->This() >> size;
    tables_.check_length(size);
    is.get();  // the separating space
    s.resize(size);
    is.read(s.data(), static_cast<std::streamsize>(size));
    if (is.fail())
        throw archive_exception(archive_exception::input_stream_error);
    if (has_forbidden_control(s))
        refuse("a control character in a text");
}

// A number as the archive writes it: its digits without a leading zero, after a minus for a
// negative value only. A digit changed into a leading zero, or a sign put before a number,
// gives another form of some value, which a re-save would not give back: it is refused. (The
// standard streams would also read "-1" into an unsigned value as its largest value.)
template <class T>
void plant_text_iarchive_t::load_integer(T& t)
{
    is >> std::ws;
    std::wstreambuf* buffer = is.rdbuf();
    if (!buffer || is.fail())
        throw archive_exception(archive_exception::input_stream_error);
    const wint_t first = buffer->sgetc();
    if (first == L'+' || (first == L'-' && !std::is_signed_v<T>))
        refuse("a sign in an unsigned item");
    const bool negative = first == L'-';
    if (negative)
        buffer->sbumpc();
    if (buffer->sgetc() == L'0') {
        buffer->sbumpc();
        const wint_t next = buffer->sgetc();
        if (negative || (next >= L'0' && next <= L'9'))
            refuse("a number with a leading zero");
        t = 0;
        return;
    }
    if constexpr (std::is_signed_v<T>) {
        if (negative) {
            const std::uint64_t magnitude =
                read_unsigned(*buffer, static_cast<std::uint64_t>(-(std::numeric_limits<T>::min() + 1)) + 1);
            t = static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1);
            return;
        }
    }
    t = static_cast<T>(read_unsigned(*buffer, static_cast<std::uint64_t>(std::numeric_limits<T>::max())));
}

void plant_text_iarchive_t::load(short& t) { load_integer(t); }
void plant_text_iarchive_t::load(unsigned short& t) { load_integer(t); }
void plant_text_iarchive_t::load(int& t) { load_integer(t); }
void plant_text_iarchive_t::load(unsigned int& t) { load_integer(t); }
void plant_text_iarchive_t::load(long& t) { load_integer(t); }
void plant_text_iarchive_t::load(unsigned long& t) { load_integer(t); }
void plant_text_iarchive_t::load(long long& t) { load_integer(t); }
void plant_text_iarchive_t::load(unsigned long long& t) { load_integer(t); }

std::uint64_t remaining_input_bound(std::wistream& in)
{
    constexpr std::uint64_t unbounded = std::numeric_limits<std::uint64_t>::max();
    std::wstreambuf* buffer = in.rdbuf();
    if (!buffer || !in)
        return unbounded;
    using pos_type = std::wstreambuf::pos_type;
    using off_type = std::wstreambuf::off_type;
    const pos_type here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == pos_type(off_type(-1)))
        return unbounded;
    const pos_type end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    const pos_type back = buffer->pubseekpos(here, std::ios::in);
    if (back == pos_type(off_type(-1)))
        in.setstate(std::ios::failbit);  // cannot be read from where it was
    if (end == pos_type(off_type(-1)) || off_type(end) < off_type(here))
        return unbounded;
    return static_cast<std::uint64_t>(off_type(end) - off_type(here));
}

} // namespace plant

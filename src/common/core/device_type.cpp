#include "core/device_type.hpp"

namespace doc {

// ---- interface defaults ----------------------------------------------------------------

device_type_info_t::~device_type_info_t() = default;

std::wstring device_type_info_t::get_type_key() const { return std::wstring(); }

std::wstring device_type_info_t::get_display_name() const { return translate(L"Unnamed"); }

std::wstring device_type_info_t::get_icon() const { return L"default.ico"; }

std::wstring device_type_info_t::get_extra_text() const { return std::wstring(); }

dragndrop_handler_t* device_type_info_t::make_dragndrop_handler(document_t&) { return nullptr; }

vertex_handle_t device_type_info_t::create_node(document_t&, const node_init_t&) { return nullptr; }

build_wizard_t* device_type_info_t::make_build_wizard() { return nullptr; }

bool device_type_info_t::is_valid_identifier(const std::wstring&, const document_t*) const { return false; }

std::wstring device_type_info_t::get_identifier_hint(const std::wstring&, const document_t*) const
{
    return std::wstring();
}

int device_type_info_t::get_product_code() const { return -1; }

system_kind_t device_type_info_t::get_system_kind() const { return system_kind_t(kind_independent_e); }

update_strategy_t& device_type_info_t::get_update_strategy() const { return update_strategy_t::instance(); }

void device_type_info_t::before_allocation(document_t&, vertex_handle_t) {}

void device_type_info_t::set_level(int level) { level_ = level; }

// ---- descriptors -------------------------------------------------------------------------

std::wstring make_type_caption(const wchar_t*, const wchar_t* model)
{
    return model ? std::wstring(model) : std::wstring();
}

int descriptor_product_code(const device_descriptor_t& descriptor)
{
    if (descriptor.product_code_ != 0)
        return descriptor.product_code_;
    if (!descriptor.code_ || !*descriptor.code_)
        return -1;
    return static_cast<int>(parse_unsigned(descriptor.code_, 16));
}

// ---- identifier checks -------------------------------------------------------------------

bool is_hex_digits(const std::wstring& text, int count)
{
    if (count < 0 || text.size() != static_cast<std::size_t>(count))
        return false;
    for (wchar_t c : text)
        if (hex_digit_value(c) < 0)
            return false;
    return true;
}

namespace {

wchar_t upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

} // namespace

bool is_valid_identifier_for_code(const std::wstring& identifier, const wchar_t* code)
{
    if (!is_hex_digits(identifier, 8))
        return false;
    const std::wstring given = code ? std::wstring(code) : std::wstring();
    const std::wstring prefix = stdext::to_upper_ascii(given);
    if (given == L"4D8" || given == L"4C8" || given == L"4D" || given == L"4C") {
        // Not literal prefixes: the third digit splits the "4D"/"4C" identifiers.
        if (upper(identifier[0]) != prefix[0] || upper(identifier[1]) != prefix[1])
            return false;
        const int digit = hex_digit_value(identifier[2]);
        return prefix.size() == 3 ? digit >= 8 : digit < 8;
    }
    if (prefix.size() > identifier.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upper(identifier[i]) != prefix[i])
            return false;
    return true;
}

std::wstring make_identifier_hint(const wchar_t* code)
{
    std::wstring hint = translate(L"It should be a hex value like");
    hint += L' ';
    if (code)
        hint += code;
    hint += L"xxxxxx";
    return hint;
}

std::wstring make_digit_count_hint(int count)
{
    std::wstring hint = translate(L"It should be a");
    hint += L' ';
    hint += format_number(static_cast<std::uint32_t>(count), 16);
    hint += L' ';
    hint += translate(L"digit value");
    hint += L'.';
    return hint;
}

// ---- registry ---------------------------------------------------------------------------------

std::vector<device_type_entry_t>& device_type_registry()
{
    static std::vector<device_type_entry_t> registry;
    return registry;
}

device_type_registrar_t::device_type_registrar_t(const wchar_t* key, device_type_factory_t factory,
                                                 capability_set_t capabilities)
{
    device_type_registry().push_back(
        device_type_entry_t{key ? std::wstring(key) : std::wstring(), factory, capabilities});
}

capability_set_t type_capabilities(const std::wstring& key)
{
    capability_set_t capabilities;
    for (const device_type_entry_t& entry : device_type_registry())
        if (entry.key_ == key)
            capabilities |= entry.capabilities_;
    return capabilities;
}

bool device_type_info_t::has(capability_e capability) const { return type_has(get_type_key(), capability); }

device_type_info_t* find_device_type_by_product_code(int code)
{
    // The product codes 0x4C0-0x4C7 and 0x4D0-0x4D7 that devices report stand for the
    // types registered with 0x4C and 0x4D.
    if (code >= 0x4C0 && code <= 0x4C7)
        code = 0x4C;
    else if (code >= 0x4D0 && code <= 0x4D7)
        code = 0x4D;
    for (const device_type_entry_t& entry : device_type_registry()) {
        device_type_info_t* type = entry.factory_ ? entry.factory_() : nullptr;
        if (type && type->get_product_code() == code)
            return type;
    }
    return nullptr;
}

bool find_device_type(const std::wstring& key, device_type_factory_t& out)
{
    for (const device_type_entry_t& entry : device_type_registry()) {
        if (entry.key_ == key) {
            out = entry.factory_;
            return true;
        }
    }
    return false;
}

} // namespace doc

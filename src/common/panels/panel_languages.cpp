#include "panels/panel_languages.hpp"

#include "base/text.hpp"

namespace plant {

namespace {

struct panel_language_t {
    const wchar_t* code;  // ISO 639-1
    std::int32_t id;      // Windows primary language identifier
    const wchar_t* name;  // English display name (translated when shown)
};

// The languages the panels and the program's translations know.
constexpr panel_language_t panel_languages[] = {
    {L"ar", 0x01, L"Arabic"},     {L"bg", 0x02, L"Bulgarian"},  {L"ca", 0x03, L"Catalan"},
    {L"zh", 0x04, L"Chinese"},    {L"cs", 0x05, L"Czech"},      {L"da", 0x06, L"Danish"},
    {L"de", 0x07, L"German"},     {L"el", 0x08, L"Greek"},      {L"en", 0x09, L"English"},
    {L"es", 0x0A, L"Spanish"},    {L"fi", 0x0B, L"Finnish"},    {L"fr", 0x0C, L"French"},
    {L"he", 0x0D, L"Hebrew"},     {L"hu", 0x0E, L"Hungarian"},  {L"is", 0x0F, L"Icelandic"},
    {L"it", 0x10, L"Italian"},    {L"ja", 0x11, L"Japanese"},   {L"ko", 0x12, L"Korean"},
    {L"nl", 0x13, L"Dutch"},      {L"nb", 0x14, L"Norwegian"},  {L"no", 0x14, L"Norwegian"},
    {L"nn", 0x14, L"Norwegian"},  {L"pl", 0x15, L"Polish"},     {L"pt", 0x16, L"Portuguese"},
    {L"ro", 0x18, L"Romanian"},   {L"ru", 0x19, L"Russian"},    {L"hr", 0x1A, L"Croatian"},
    {L"sr", 0x1A, L"Serbian"},    {L"sk", 0x1B, L"Slovak"},     {L"sq", 0x1C, L"Albanian"},
    {L"sv", 0x1D, L"Swedish"},    {L"th", 0x1E, L"Thai"},       {L"tr", 0x1F, L"Turkish"},
    {L"ur", 0x20, L"Urdu"},       {L"id", 0x21, L"Indonesian"}, {L"uk", 0x22, L"Ukrainian"},
    {L"be", 0x23, L"Belarusian"}, {L"sl", 0x24, L"Slovenian"},  {L"et", 0x25, L"Estonian"},
    {L"lv", 0x26, L"Latvian"},    {L"lt", 0x27, L"Lithuanian"}, {L"vi", 0x2A, L"Vietnamese"},
    {L"hy", 0x2B, L"Armenian"},   {L"eu", 0x2D, L"Basque"},     {L"mk", 0x2F, L"Macedonian"},
    {L"af", 0x36, L"Afrikaans"},  {L"ka", 0x37, L"Georgian"},   {L"mt", 0x3A, L"Maltese"},
    {L"ga", 0x3C, L"Irish"},      {L"gl", 0x56, L"Galician"},
};

// The file codes of the IP panels (their own list: Dutch is "du").
struct file_code_t {
    std::int32_t id;
    const wchar_t* code;
};
constexpr file_code_t panel_file_codes[] = {
    {6, L"da"},  {7, L"de"},  {9, L"en"},  {10, L"es"}, {11, L"fi"}, {12, L"fr"}, {16, L"it"},
    {19, L"du"}, {20, L"no"}, {21, L"pl"}, {22, L"pt"}, {25, L"ru"}, {29, L"sv"}, {36, L"sl"},
};

// The entry a stored name means: its language part ("en" of "en_GB", "en-GB" or "en.UTF-8")
// as a code, else the whole name as an English display name; any case.
const panel_language_t* find_panel_language(const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    const std::wstring lower = to_lower_ascii(name);
    const std::wstring code = lower.substr(0, lower.find_first_of(L"_-.@"));
    for (const panel_language_t& language : panel_languages)
        if (code == language.code)
            return &language;
    for (const panel_language_t& language : panel_languages)
        if (lower == to_lower_ascii(language.name))
            return &language;
    return nullptr;
}

} // namespace

std::wstring language_code(std::int32_t identifier)
{
    for (const file_code_t& entry : panel_file_codes)
        if (entry.id == identifier)
            return entry.code;
    return std::wstring();
}

std::int32_t windows_language_id(const std::wstring& name)
{
    const panel_language_t* language = find_panel_language(name);
    return language ? language->id : unknown_language_id;
}

std::wstring language_display_name(const std::wstring& name)
{
    const panel_language_t* language = find_panel_language(name);
    return translate(language ? language->name : L"Unknown");
}

} // namespace plant

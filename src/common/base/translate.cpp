// Translation of interface texts through the toolkit's message catalogues, printf-style
// formatting and the language helpers. The toolkit's headers stay in this file.
#include "base/text.hpp"

#include <mutex>
#include <unordered_set>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/string.h>
#include <wx/translation.h>

namespace {

// Every text translate has returned, kept for the whole process so that the pointers it
// hands out stay valid even when a catalogue is replaced. Nodes of an unordered_set are
// never moved, so the texts' buffers never move either.
struct translation_store_t {
    std::mutex mutex;
    std::unordered_set<std::wstring> texts;
};

translation_store_t& translation_store()
{
    static translation_store_t* store = new translation_store_t; // outlives static destructors
    return *store;
}

// The catalogue loader needs the toolkit's application traits. The program has its
// application object by the time it loads catalogues; a process without one (tests,
// command-line tools) gets a console application here, once.
void ensure_toolkit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!wxAppConsole::GetInstance())
            wxInitialize();
    });
}

} // namespace

const wchar_t* translate(const wchar_t* text)
{
    std::wstring source = text ? text : L"";
    translation_store_t& store = translation_store();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (!source.empty()) {
        if (wxTranslations* translations = wxTranslations::Get()) {
            if (const wxString* translated = translations->GetTranslatedString(wxString(source))) {
                source = translated->ToStdWstring();
            }
        }
    }
    return store.texts.insert(std::move(source)).first->c_str();
}

std::wstring translate_string(const std::wstring& text) { return translate(text.c_str()); }

bool load_message_catalogue(const std::wstring& locale_dir, const std::wstring& language,
                            const std::wstring& domain)
{
    ensure_toolkit();
    translation_store_t& store = translation_store();
    std::lock_guard<std::mutex> lock(store.mutex);
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString(locale_dir));
    auto* translations = new wxTranslations;
    translations->SetLanguage(wxString(language));
    if (!translations->AddCatalog(wxString(domain))) {
        delete translations;
        return false;
    }
    wxTranslations::Set(translations); // takes ownership, drops the previous catalogues
    return true;
}

// ---- languages ---------------------------------------------------------------------------

namespace {

// Windows primary language identifiers (the LANG_ constants) by ISO 639 language code.
// They are sent to entrance panels as language codes, so they are fixed values here.
struct windows_language_t {
    const char* iso;
    int id;
};

constexpr windows_language_t windows_languages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sr", 0x1A}, {"bs", 0x1A},
    {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"ur", 0x20},
    {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B}, {"az", 0x2C}, {"eu", 0x2D},
    {"mk", 0x2F}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39}, {"mt", 0x3A},
    {"ga", 0x3C}, {"ms", 0x3E}, {"kk", 0x3F}, {"sw", 0x41}, {"uz", 0x43}, {"cy", 0x52},
    {"gl", 0x56}, {"lb", 0x6E},
};

constexpr int unknown_windows_language = 255;

const wxLanguageInfo* find_language(const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    return wxLocale::FindLanguageInfo(wxString(name));
}

int windows_language_of(const wxLanguageInfo& info)
{
    const std::string canonical = info.CanonicalName.ToStdString();
    const std::string iso = canonical.substr(0, canonical.find_first_of("_@"));
    for (const windows_language_t& entry : windows_languages)
        if (iso == entry.iso)
            return entry.id;
    return unknown_windows_language;
}

} // namespace

int get_language_code(const std::wstring& name, bool toolkit_number)
{
    const int not_found = toolkit_number ? 0 : unknown_windows_language;
    const wxLanguageInfo* info = find_language(name);
    if (!info)
        return not_found;
    return toolkit_number ? info->Language : windows_language_of(*info);
}

std::wstring get_language_description(const std::wstring& name)
{
    const wxLanguageInfo* info = find_language(name);
    if (!info)
        return translate(L"Unknown");
    return info->Description.ToStdWstring();
}

std::wstring get_system_language()
{
    static const std::wstring cached = [] {
        std::wstring result = L"en";
        const int language = wxLocale::GetSystemLanguage();
        if (language != wxLANGUAGE_UNKNOWN && language != wxLANGUAGE_DEFAULT) {
            if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language)) {
                const std::wstring canonical = info->CanonicalName.ToStdWstring();
                if (!canonical.empty())
                    result = canonical.size() > 2 ? canonical.substr(0, 2) : canonical;
            }
        }
        return result;
    }();
    return cached;
}

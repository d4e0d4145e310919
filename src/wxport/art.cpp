#include "wxport/art.hpp"

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/log.h>

#include <dlfcn.h>

#include <iterator>
#include <map>
#include <utility>

namespace gui::wx {

namespace {

struct standard_art_t {
    const wchar_t* image;  // the program's image name
    const char* art;       // the icon-theme name
};

// Every image name of the menus, tools and dialogs that stands for a standard action.
constexpr standard_art_t standard_art[] = {
    {L"new.png", "document-new"},
    {L"reload.png", "view-refresh"},
    {L"open.png", "document-open"},
    {L"save.png", "document-save"},
    {L"saveas.png", "document-save-as"},
    {L"quit.png", "application-exit"},
    {L"configure.png", "preferences-system"},
    {L"info.png", "help-about"},
    {L"help.png", "help-browser"},
    {L"print.png", "document-print"},
    {L"find.png", "edit-find"},
    {L"undo.png", "edit-undo"},
    {L"redo.png", "edit-redo"},
    {L"cut.png", "edit-cut"},
    {L"copy.png", "edit-copy"},
    {L"paste.png", "edit-paste"},
    {L"delete.png", "edit-delete"},
};

} // namespace

std::wstring standard_art_name(const std::wstring& image_name)
{
    for (const standard_art_t& entry : standard_art)
        if (image_name == entry.image)
            return wxString(entry.art).ToStdWstring();
    return std::wstring();
}

namespace {

wxBitmap load_standard_image(const std::wstring& art, int size)
{
    wxLogNull quiet;  // a theme without the picture gives an entry without image
    // On GTK a theme name is an art id of its own; the toolkit's ids of the same actions
    // come next, so a desktop without that name still shows the toolkit's picture.
    wxBitmap bitmap = wxArtProvider::GetBitmap(wxString(art), wxART_MENU, wxSize(size, size));
    if (!bitmap.IsOk()) {
        static const struct {
            const char* art;
            const char* id;
        } fallbacks[] = {{"document-new", wxART_NEW},        {"document-open", wxART_FILE_OPEN},
                         {"document-save", wxART_FILE_SAVE}, {"document-save-as", wxART_FILE_SAVE_AS},
                         {"application-exit", wxART_QUIT},   {"help-about", wxART_INFORMATION},
                         {"help-browser", wxART_HELP},       {"document-print", wxART_PRINT},
                         {"edit-find", wxART_FIND},          {"edit-undo", wxART_UNDO},
                         {"edit-redo", wxART_REDO},          {"edit-cut", wxART_CUT},
                         {"edit-copy", wxART_COPY},          {"edit-paste", wxART_PASTE},
                         {"edit-delete", wxART_DELETE},      {"view-refresh", wxART_REDO}};
        for (const auto& fallback : fallbacks)
            if (art == wxString(fallback.art).ToStdWstring()) {
                bitmap = wxArtProvider::GetBitmap(wxString(fallback.id), wxART_MENU, wxSize(size, size));
                break;
            }
    }
    if (bitmap.IsOk() && (bitmap.GetWidth() != size || bitmap.GetHeight() != size)) {
        wxImage image = bitmap.ConvertToImage();
        image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
        bitmap = wxBitmap(image);
    }
    return bitmap;
}

} // namespace

wxBitmap find_standard_image(const std::wstring& image_name, int size)
{
    const std::wstring art = standard_art_name(image_name);
    if (art.empty() || size <= 0)
        return wxBitmap();
    // Each theme picture is looked up and decoded once: menus, tools and rebuilt menus share
    // it (bitmaps share their data). A miss is not kept, so a theme installed later still counts.
    // GUI thread only.
    // Kept to the end of the process: no picture is freed after the toolkit has shut down.
    static auto& found = *new std::map<std::pair<std::wstring, int>, wxBitmap>;
    const auto key = std::make_pair(art, size);
    if (const auto known = found.find(key); known != found.end())
        return known->second;
    wxBitmap bitmap = load_standard_image(art, size);
    if (bitmap.IsOk())
        found.emplace(key, bitmap);
    return bitmap;
}

namespace {

// Sets a boolean GTK setting of this process. GTK is already loaded by the toolkit; its
// functions are looked up there, so the program needs neither GTK's headers nor a link of its
// own to it.
void set_toolkit_flag([[maybe_unused]] const char* name, [[maybe_unused]] bool on)
{
#ifdef __WXGTK__
    using get_settings_t = void* (*)();
    using set_property_t = void (*)(void*, const char*, ...);
    auto get_settings = reinterpret_cast<get_settings_t>(::dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto set_property = reinterpret_cast<set_property_t>(::dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!get_settings || !set_property)
        return;
    if (void* settings = get_settings())
        set_property(settings, name, on ? 1 : 0, static_cast<const char*>(nullptr));
#endif
}

} // namespace

void apply_toolkit_settings()
{
    set_toolkit_flag("gtk-menu-images", true);
    set_toolkit_flag("gtk-enable-animations", false);
}

} // namespace gui::wx

#include "image_list.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/log.h>

#include "gui/image_math.hpp"
#include "shell/config.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "adapters.hpp"
#include "widgets.hpp"

namespace gui::wx {

namespace {

void ensure_image_handlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO))
        wxImage::AddHandler(new wxICOHandler);
}

// The index of the image inside a multi-image (ICO) file for a list of that size.
int icon_index(int size)
{
    if (size == 24)
        return 1;
    if (size == 32)
        return 2;
    return 0;
}

// Covered pixels and packed colours of an image.
std::vector<std::uint8_t> coverage_of(const wxImage& image)
{
    const std::size_t pixels = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
    return image_math::coverage(image.GetData(), image.HasAlpha() ? image.GetAlpha() : nullptr, pixels,
                                image.HasMask(), image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
}

// The picture of a file at a list size, decoded once per process: every tree and list of
// the program draws from the same few files. A file written again (another time or size
// on disk) is read again.
wxImage load_picture(const std::wstring& path, bool png, int size)
{
    struct key_t {
        std::wstring path;
        int size;
        std::int64_t stamp;
        std::uintmax_t bytes;
        bool operator<(const key_t& other) const
        {
            return std::tie(path, size, stamp, bytes) < std::tie(other.path, other.size, other.stamp, other.bytes);
        }
    };
    std::error_code ec;
    const std::filesystem::path file(to_wx(path).utf8_string());
    const auto stamp = std::filesystem::last_write_time(file, ec).time_since_epoch().count();
    const std::uintmax_t bytes = ec ? 0 : std::filesystem::file_size(file, ec);
    const key_t key{path, size, ec ? 0 : static_cast<std::int64_t>(stamp), bytes};
    static std::mutex mutex;
    static std::map<key_t, wxImage> cache;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto it = cache.find(key); it != cache.end())
            return it->second.Copy();
    }
    wxLogNull quiet;
    wxImage image;
    const bool loaded = png ? image.LoadFile(to_wx(path), wxBITMAP_TYPE_PNG)
                            : image.LoadFile(to_wx(path), wxBITMAP_TYPE_ICO, icon_index(size));
    if (!loaded || !image.IsOk())
        return wxImage();
    if (image.GetWidth() != size || image.GetHeight() != size)
        image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    std::lock_guard<std::mutex> lock(mutex);
    cache[key] = image.Copy();
    return image;
}

} // namespace

int image_list_size(int size)
{
    if (size != 0)
        return size;
    switch (cfg::get_config()->size) {
    case 1:
        return 24;
    case 2:
        return 32;
    default:
        return 16;
    }
}

wx_image_list_t::wx_image_list_t(const std::wstring& folder, int size)
    : wxImageList(size, size, true), folder_(folder), size_(size)
{
    ensure_image_handlers();
}

int wx_image_list_t::find(const std::wstring& name)
{
    const auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
}

int wx_image_list_t::append(const wxImage& image, const std::wstring& key)
{
    const int index = GetImageCount();
    Add(wxBitmap(image, 32));
    names_[key] = index;
    return index;
}

int wx_image_list_t::add(const std::wstring& name)
{
    const int known = find(name);
    if (known != -1)
        return known;
    const std::wstring path = folder_ + name;
    if (!vfs::file_exists(path))
        return -1;
    ++loads_;
    const wxImage image = load_picture(path, name.find(L".png") != std::wstring::npos, size_);
    if (!image.IsOk())
        return -1;
    return append(image, name);
}

wxImage wx_image_list_t::image_at(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return wxImage();
    return GetBitmap(index).ConvertToImage();
}

wxImage wx_image_list_t::fetch(const std::wstring& name)
{
    int index = find(name);
    if (index == -1)
        index = add(name);
    return image_at(index);
}

int wx_image_list_t::add_variant(const std::wstring& base, const std::wstring& key, bool grey)
{
    const int known = find(key);
    if (known != -1)
        return known;
    wxImage image = fetch(base);
    if (!image.IsOk())
        return -1;
    const std::vector<std::uint8_t> cover = coverage_of(image);
    image_math::make_variant(image.GetData(), cover.data(), cover.size(), grey);
    return append(image, key);
}

int wx_image_list_t::add_overlay(const std::wstring& base, const std::wstring& overlay, const std::wstring& key,
                                 bool grey)
{
    const int known = find(key);
    if (known != -1)
        return known;
    if (!vfs::file_exists(folder_ + overlay))
        return find(base);
    wxImage under = fetch(base);
    const wxImage over = fetch(overlay);
    if (!under.IsOk() || !over.IsOk() || under.GetSize() != over.GetSize())
        return find(base);
    // Keep the composite's coverage: a masked base gets an alpha channel first.
    if (!under.HasAlpha())
        under.InitAlpha();
    const std::vector<std::uint8_t> over_cover = coverage_of(over);
    image_math::overlay(under.GetData(), under.GetAlpha(), over.GetData(), over_cover.data(), over_cover.size(),
                        grey);
    return append(under, key);
}

image_list_t* wx_image_list_t::clone()
{
    auto* copy = new wx_image_list_t(folder_, size_);
    for (int i = 0; i < GetImageCount(); ++i)
        copy->Add(GetBitmap(i));
    copy->names_ = names_;
    return copy;
}

image_list_t* make_image_list(const std::wstring& folder, int size)
{
    std::wstring path = !folder.empty() && folder[0] == L'/' ? folder : vfs::get_program_file_path(folder);
    if (path.empty() || path.back() != L'/')
        path += L'/';
    return new wx_image_list_t(path, image_list_size(size));
}

} // namespace gui::wx

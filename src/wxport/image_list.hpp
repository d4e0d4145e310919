#pragma once
// Named image lists: square icons loaded by file name from one folder, with greyed,
// lightened and overlaid variants computed once per key.
#include <map>
#include <string>

#include <wx/imaglist.h>

#include "gui/aspects.hpp"

class wxImage;

namespace gui::wx {

class wx_image_list_t : public image_list_t, public wxImageList {
public:
    // folder: as given (a full path ending with "/"); size: 16, 24 or 32 pixels.
    wx_image_list_t(const std::wstring& folder, int size);

    image_list_t* clone() override;
    int add(const std::wstring& name) override;
    int add_overlay(const std::wstring& base, const std::wstring& overlay, const std::wstring& key, bool grey) override;
    int add_variant(const std::wstring& base, const std::wstring& key, bool grey) override;
    int find(const std::wstring& name) override;

    const std::wstring& folder() const { return folder_; }
    int size() const { return size_; }
    // Files read so far (each at most once).
    int loads() const { return loads_; }
    // The image at an index (invalid for -1 or out of range).
    wxImage image_at(int index) const;

private:
    wxImage fetch(const std::wstring& name);
    int append(const wxImage& image, const std::wstring& key);

    std::wstring folder_;
    std::map<std::wstring, int> names_;
    int size_;
    int loads_ = 0;
};

// Square size of a new list: `size` when not 0, else the configured icon size ("size" 1:
// 24, 2: 32, else 16).
int image_list_size(int size);

// The image-list aspect over items of type T whose toolkit form is I. The wrapper supplies
// how an item becomes a toolkit item and how the list and an item's image are applied.
template <class I, class T>
class wx_aspect_imagelist_t : public virtual aspect_imagelist_t<T> {
public:
    void set_image_list(image_list_t* list) override
    {
        auto* own = dynamic_cast<wx_image_list_t*>(list);
        if (!own || own == list_)
            return;
        install_image_list(own);
        list_ = own;
    }
    void set_item_image_index(T item, int index) override
    {
        I native_item;
        if (index != -1 && to_native_item(item, native_item))
            apply_item_image(native_item, index);
    }
    void set_item_image(T item, const std::wstring& name) override
    {
        if (!list_)
            return;
        const int index = list_->add(name);  // known names answer at once
        set_item_image_index(item, index);
    }

protected:
    virtual void install_image_list(wx_image_list_t* list) = 0;
    virtual bool to_native_item(T item, I& native_item) = 0;
    virtual void apply_item_image(const I& native_item, int index) = 0;
    wx_image_list_t* image_list() const { return list_; }

private:
    wx_image_list_t* list_ = nullptr;
};

} // namespace gui::wx

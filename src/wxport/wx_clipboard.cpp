#include "wxport/wx_clipboard.hpp"

#include <wx/clipbrd.h>

#include <cstring>

#include "base/text.hpp"

namespace gui {

namespace {
wxDataFormat format_named(const std::string& format) { return wxDataFormat(wxString(from_utf8(format))); }
} // namespace

wxMyTextData::wxMyTextData(const std::string& format, std::string data, std::size_t max_bytes)
    : wxDataObjectSimple(format_named(format)), data_(std::move(data)), max_bytes_(max_bytes)
{
}

size_t wxMyTextData::GetDataSize() const { return data_.size(); }

bool wxMyTextData::GetDataHere(void* buffer) const
{
    if (!data_.empty())
        std::memcpy(buffer, data_.data(), data_.size());
    return true;
}

bool wxMyTextData::SetData(size_t length, const void* buffer)
{
    too_large_ = length > max_bytes_;
    if (length == 0 || !buffer || too_large_)
        data_.clear();
    else
        data_.assign(static_cast<const char*>(buffer), length);
    return true;
}

bool clipboard_set_text(const std::string& format, const std::string& text)
{
    if (!wxTheClipboard->Open())
        return false;
    wxTheClipboard->SetData(new wxMyTextData(format, text));
    wxTheClipboard->Close();
    return true;
}

std::string wx_clipboard_get_text(const std::string& format, std::size_t max_bytes, bool* too_large)
{
    if (too_large)
        *too_large = false;
    if (!wxTheClipboard->Open())
        return std::string();
    std::string result;
    wxMyTextData data(format, std::string(), max_bytes);
    if (wxTheClipboard->IsSupported(data.GetFormat())) {
        // Zero bytes offered under the format come back from GTK as a failed read, which the
        // toolkit reports as a programming error; here it simply is empty data.
        const wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
        const bool read = wxTheClipboard->GetData(data);
        wxSetAssertHandler(previous);
        if (read)
            result = data.data();
        if (too_large)
            *too_large = data.too_large();
    }
    wxTheClipboard->Close();
    return result;
}

bool clipboard_has_data(const std::string& format) { return wxTheClipboard->IsSupported(format_named(format)); }

namespace {

class wx_clipboard_t : public clipboard_port_t {
public:
    bool has_format(const std::string& format) override { return clipboard_has_data(format); }
    std::string get_text(const std::string& format, std::size_t max_bytes, bool* too_large) override
    {
        return wx_clipboard_get_text(format, max_bytes, too_large);
    }
    bool put_text(const std::string& format, const std::string& text) override
    {
        return clipboard_set_text(format, text);
    }
};

} // namespace

std::shared_ptr<clipboard_port_t> make_wx_clipboard() { return std::make_shared<wx_clipboard_t>(); }

} // namespace gui

#pragma once
// Clipboard exchange of program-defined data formats: the caller names the format and hands
// over or receives the data as bytes (zero bytes included; the size is the byte count).
#include <wx/dataobj.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/clipboard.hpp"

namespace gui {

// A data object of exactly one format, registered by name (every process registering the
// same name gets the same format).
class wxMyTextData : public wxDataObjectSimple {
public:
    // `format` is the UTF-8 name of the format. Data received that is larger than
    // `max_bytes` is not copied: the object stays empty and too_large() tells.
    wxMyTextData(const std::string& format, std::string data = std::string(), std::size_t max_bytes = SIZE_MAX);

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

    const std::string& data() const { return data_; }
    bool too_large() const { return too_large_; }

    // GTK asks for the data through the format-taking overloads.
    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override { return GetDataHere(buffer); }
    bool SetData(const wxDataFormat&, size_t length, const void* buffer) override { return SetData(length, buffer); }

private:
    std::string data_;
    std::size_t max_bytes_;
    bool too_large_ = false;
};

// Puts the bytes on the clipboard under the named format; false when the clipboard cannot
// be opened.
bool clipboard_set_text(const std::string& format, const std::string& text);
// The bytes the clipboard holds under the named format; empty when it cannot be opened or
// holds no such data. More than `max_bytes` are not copied: the result is empty and
// `too_large` (when given) is set.
std::string wx_clipboard_get_text(const std::string& format, std::size_t max_bytes = SIZE_MAX,
                                  bool* too_large = nullptr);
// Whether the clipboard offers data of the named format (without opening it).
bool clipboard_has_data(const std::string& format);

// The toolkit's clipboard behind the program's clipboard interface (gui/clipboard.hpp).
std::shared_ptr<clipboard_port_t> make_wx_clipboard();

} // namespace gui

#pragma once
// The trace window: every packet exchanged with the devices, live, with its time, direction,
// address and decoded form; a search with next and previous; Save to a trace text file; Clear.
// One window at a time, a frame parented on the main window, placed at the configuration's
// "diagnostic" rectangle when it opens and storing its rectangle there when it closes.
#include <wx/frame.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/trace_view_model.hpp"

class wxButton;
class wxChoice;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

namespace doc {
class document_t;
}

namespace gui::wx {

class trace_list_t;

class trace_window_t : public wxFrame {
public:
    // The open window, or null.
    static trace_window_t* instance();
    // Opens the window (or brings the open one forward) for the document, which may be null.
    static trace_window_t* open(std::shared_ptr<doc::document_t> document);
    // Asks the open window to close (it may refuse); nothing when none is open.
    static void request_close();

    ~trace_window_t() override;

    net::trace_view_model_t& model() { return model_; }
    // Takes what changed in the trace log (the window does this itself when the log tells it).
    void refresh_rows();
    // Selects the next (or previous) row holding the search field's text; false when none,
    // and the note beside the search field then says that no row holds it.
    bool find(bool forward);
    // The note beside the search field (empty after a search that found a row).
    std::wstring search_note() const;
    void set_search_text(const std::wstring& text);
    // The selected row, when there is one.
    std::optional<std::size_t> selected_row() const;
    // Shows only the records of the device at the vertex of the document.
    void show_device(const doc::document_t& document, void* vertex);
    // Writes the rows shown to the file (the trace text-log form); false after showing why not.
    bool save_to(const std::wstring& path);

    // The plant whose devices the device choice lists (null: none); the choice starts again
    // at "All devices".
    void set_document(std::shared_ptr<doc::document_t> document);

private:
    explicit trace_window_t(wxWindow* parent);
    void fill_devices();
    void on_device_chosen();
    void on_save();
    void on_close(wxCloseEvent& event);
    void on_log_changed(wxThreadEvent& event);
    void update_status();

    net::trace_view_model_t model_;
    // The plant whose devices the device choice lists. Not kept alive by the window: the main
    // window owns it, and tells the window when another takes its place.
    std::weak_ptr<doc::document_t> document_;
    std::vector<void*> device_vertices_; // beside the device choice's entries after "All"
    net::trace_registration_t listening_;
    std::atomic<bool> change_pending_{false};

    trace_list_t* list_ = nullptr;
    wxTextCtrl* search_ = nullptr;
    wxChoice* devices_ = nullptr;
    wxChoice* table_ = nullptr;
    wxStaticText* status_ = nullptr;
    wxStaticText* search_note_ = nullptr;
};

// Installs the trace window's entry points (the Device menu's "Diagnostic", the closing of
// the window with the document, the link's open and close calls), the bundle road of the
// plant-file opening and the masking of secret programming values in the trace log.
void install_trace_window();
// Only the entry points (net::details::trace_window_hooks and the main window's services).
void install_trace_window_hooks();

} // namespace gui::wx

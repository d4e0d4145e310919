#pragma once
// The customisation window of a Vrel entrance panel: a skin (a whole resource package, a
// ".skin" script of the skin folder or chosen from a file), the text-message and vocal-message
// packages, and the front logo (a 128 x 48, 24-bit BMP). The chosen packages are copied into
// the common folder as the working files ("default.txt", "vocal.skin" with its WAV files,
// "logo_quor.bmp"); a download writes a manifest ("sent.txt") naming them and runs it through
// the program-pool sender, whose items go to the panel in the send dialog:
//
//   skin "Download"          0x4025 (empty), then the skin's items
//   logo only                0x002C 500000, the logo's data items at 500000
//   text messages            0x002C 455000, "default.txt" at 455000, the logo
//   text and vocal messages  0x002C 454950, "vocal.skin" at 454950, "default.txt", the logo
//
// The package choices live for the rest of the run (remembered_selections); the skin choice is
// stored in the configuration ("plate_skin") by "Exit". Nothing here changes the plant.
//
//   gui::show_plate_customization(document, vertex_id);   // "Install Graphics"
#include <cstdint>
#include <string>

#include "gui/container.hpp"
#include "gui/dialog.hpp"
#include "panels/resource_packages.hpp"

namespace doc {
class document_t;
}

namespace gui {

class dialog_plate_customization_t : public dialog_base_t {
public:
    // The package choices of the window for the rest of the run: the folder values of the text
    // and vocal packages (empty at start) and the logo's value (translated "<Default>" at start).
    struct selections_t {
        std::wstring text_package;
        std::wstring vocal_package;
        std::wstring logo;
    };
    static selections_t& remembered_selections();

    // The start value of the skin download, and the item that carries it.
    static constexpr std::uint16_t skin_start_id = 0x4025;
    static constexpr std::uint16_t start_value_id = 0x002C;
    // The start values of the three prepared downloads.
    static constexpr std::uint32_t logo_start = 500000;
    static constexpr std::uint32_t text_start = 455000;
    static constexpr std::uint32_t vocal_start = 454950;

    // `document` is not owned and must outlive the window; `node_key` is the panel's vertex id
    // (0: the configured serial port without a node).
    dialog_plate_customization_t(doc::document_t* document, std::uint32_t node_key, widget_factory_t* parent);
    ~dialog_plate_customization_t() override;

    void build(widget_factory_t& factory) override;

    // Handlers of the controls.
    void on_skin_selected();
    void on_skin_download();
    void on_vocal_messages_toggled();
    void on_text_package_selected();
    void on_vocal_package_selected();
    void on_logo_selected();
    void on_download();
    void on_exit();

    // Rebuilds the three lists from the folders and selects the remembered entries.
    void refresh_lists();
    // Fills each combo with its list's names, selecting the entries whose value is remembered.
    void restore_selections();
    // The values of the selected rows into the remembered selections (a list without a
    // selection keeps its field).
    void store_selections();

    // The prepared downloads: the manifest written into the common folder, then downloaded.
    void download_logo();
    void download_text();
    void download_text_and_vocal();
    // Runs the script at `path` through the program-pool sender after a first item carrying
    // the start value (0: the empty 0x4025 item), then sends what the pool holds. Every error
    // is shown in a message box; the window stays open.
    void download_script(const std::wstring& path, std::uint32_t start_value);

    // Imports a package from a zip archive for the text list (mode 1) or the vocal list (0),
    // selects it and puts it into use. Failures are shown in a message box.
    enum import_mode_e : int { import_vocal_e = 0, import_text_e = 1 };
    void import_package(int mode);

    const resource_package_list_t& text_packages() const { return text_packages_; }
    const resource_package_list_t& vocal_packages() const { return vocal_packages_; }
    const resource_package_list_t& logos() const { return logos_; }
    doc::document_t* document() const { return document_; }
    std::uint32_t node_key() const { return node_key_; }

private:
    // The text of the selected row, empty without a selection.
    static std::wstring selected_text(combo_t* combo);
    void select_package(combo_slot_t& combo, const resource_package_list_t& list, const std::wstring& file,
                        bool vocal);
    // After a refused or cancelled import: the package lists back on the packages in use.
    void restore_choices();

    resource_package_list_t text_packages_;
    resource_package_list_t vocal_packages_;
    resource_package_list_t logos_;
    button_slot_t skin_download_;
    combo_slot_t skin_combo_;
    checkbox_slot_t vocal_check_;
    combo_slot_t vocal_combo_;
    checkbox_slot_t text_check_;
    combo_slot_t text_combo_;
    checkbox_slot_t logo_check_;
    combo_slot_t logo_combo_;
    button_slot_t download_;
    button_slot_t exit_;
    doc::document_t* document_;
    std::uint32_t node_key_;
    // The rows of the skin list.
    int skin_rows_ = 0;
    // The folders of the text and vocal packages in use (picked or restored).
    std::wstring text_choice_;
    std::wstring vocal_choice_;
};

// "Install Graphics": the window for the panel of that vertex, shown modally over the main
// window.
void show_plate_customization(doc::document_t& document, std::uint32_t node_key);

} // namespace gui

#pragma once
// The dialog that asks the operations and options of a programming run: "Program",
// "Verify", "Ignore programming errors", "Skip already programmed objects" and, when the
// program was started with "enable-panelsmith", "Program UI template".
//
//   net::details::programming_options_t options = ...;     // the command's defaults
//   net::programming_options_dialog_t dialog(parent);
//   if (!dialog.ask(options)) return;                      // cancelled: options unchanged
#include "gui/container.hpp"
#include "gui/dialog.hpp"
#include "programming/run_types.hpp"

namespace net {

class programming_options_dialog_t : public gui::dialog_base_t {
public:
    explicit programming_options_dialog_t(gui::widget_factory_t* parent);

    // Shows the record's flags, runs the dialog modally; "Start" copies the check boxes back
    // into the record and answers true, "Cancel" (or closing) leaves it and answers false.
    // The template flag is copied back only when its check box was offered.
    bool ask(details::programming_options_t& options);

    void build(gui::widget_factory_t& factory) override;

private:
    details::programming_options_t* options_ = nullptr;
    gui::button_slot_t start_;
    gui::button_slot_t cancel_;
    gui::checkbox_slot_t program_;
    gui::checkbox_slot_t verify_;
    gui::checkbox_slot_t ignore_errors_;
    gui::checkbox_slot_t skip_programmed_;
    gui::checkbox_slot_t program_ui_template_;
    bool template_offered_ = false;
};

} // namespace net

#include "programming/programming_options_dialog.hpp"

#include "base/text.hpp"
#include "shell/options.hpp"

namespace net {

programming_options_dialog_t::programming_options_dialog_t(gui::widget_factory_t* parent)
    : gui::dialog_base_t(parent)
{
}

bool programming_options_dialog_t::ask(details::programming_options_t& options)
{
    options_ = &options;
    if (show_modal() == 0)
        return false;
    options.program_ = program_->is_checked() ? 1 : 0;
    options.verify_ = verify_->is_checked() ? 1 : 0;
    options.ignore_errors_ = ignore_errors_->is_checked() ? 1 : 0;
    options.skip_programmed_ = skip_programmed_->is_checked() ? 1 : 0;
    if (template_offered_)
        options.program_ui_template_ = program_ui_template_->is_checked() ? 1 : 0;
    return true;
}

void programming_options_dialog_t::build(gui::widget_factory_t&)
{
    using namespace gui;
    container_t& c = container();
    start_.caption = translate(L"Start");
    cancel_.caption = translate(L"Cancel");
    program_.caption = translate(L"Program");
    verify_.caption = translate(L"Verify");
    ignore_errors_.caption = translate(L"Ignore programming errors");
    skip_programmed_.caption = translate(L"Skip already programmed objects");
    program_ui_template_.caption = translate(L"Program UI template");
    template_offered_ = opt::enable_panelsmith.value;

    c << width(288) << translate(L"Select the operation and its options.") << newline;
    c << width(216) << translate(L"Operations:") << translate(L"Options") << newline;
    c << program_ << ignore_errors_ << newline;
    c << verify_ << skip_programmed_ << newline;
    if (template_offered_)
        c << L"" << program_ui_template_ << newline;
    c << newline;
    c << push_context << size(78, 28) << start_ << mode(2) << cancel_ << pop_context << newline;

    if (options_) {
        program_->set_checked(options_->program_ != 0);
        verify_->set_checked(options_->verify_ != 0);
        ignore_errors_->set_checked(options_->ignore_errors_ != 0);
        skip_programmed_->set_checked(options_->skip_programmed_ != 0);
        if (template_offered_)
            program_ui_template_->set_checked(options_->program_ui_template_ != 0);
    }
    start_->set_callback([this] { end(1); });
    cancel_->set_callback([this] { end(0); });
}

} // namespace net

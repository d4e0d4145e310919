// The program dialog behind the programming commands, in the default and the set-password
// modes. The mode lives on the stack of the command, which blocks in the dialog's modal loop.
#include "programming/plant_password.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"

namespace net {

namespace {

void run_dialog(doc::document_t& document, gui::widget_factory_t* parent, details::programming_info_t& mode,
                const std::vector<details::gateway_job_t>& jobs)
{
    program_dialog_t dialog(document, parent, &mode, jobs);
    dialog.show_modal();
}

} // namespace

void install_program_dialog()
{
    run_services_t& services = run_services();
    services.run_default = [](doc::document_t& document, gui::widget_factory_t* parent,
                              const details::programming_options_t& options,
                              const std::vector<details::gateway_job_t>& jobs) {
        details::programming_default_t mode(options);
        run_dialog(document, parent, mode, jobs);
    };
    services.run_set_password = [](doc::document_t& document, gui::widget_factory_t* parent,
                                   const std::wstring& new_password, const std::vector<details::gateway_job_t>& jobs) {
        details::programming_set_pass_t mode(new_password);
        run_dialog(document, parent, mode, jobs);
    };
}

} // namespace net

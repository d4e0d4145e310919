// The program dialog behind the programming commands, in the default and the set-password
// modes. The mode lives on the stack of the command, which blocks in the dialog's modal loop.
#include "programming/password_check.hpp"
#include "programming/plant_password.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/signatures.hpp"

namespace net {

namespace {

void run_dialog(doc::document_t& document, gui::widget_factory_t* parent, details::programming_info_t& mode,
                const std::vector<details::gateway_job_t>& jobs)
{
    program_dialog_t dialog(document, parent, &mode, jobs);
    // Every device the run programs gets the signature of what it was sent, for the
    // background checks.
    dialog.store_signature = details::store_signature;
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
    // A run that needs the plant password asks it through the plant-password prompt.
    auto& passwords = details::password_services();
    if (!passwords.ask)
        passwords.ask = [](doc::document_t& document, details::vertex_t node) {
            return details::ask_plant_password(document, node, false);
        };
}

} // namespace net

#include "firmware/corvane_sender.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "firmware/corvane_dialogs.hpp"
#include "firmware/scheme_machine.hpp"
#include "shell/dialog_general.hpp"
#include "shell/folders.hpp"

namespace gui {

namespace {

[[noreturn]] void refuse(const std::wstring& operation)
{
    doc::throw_document_exception(format_t(translate(L"Operation <%1> is not supported for this object.")) % operation);
}

} // namespace

corvane_parser_t::corvane_parser_t(doc::document_t* document, std::unique_ptr<vfs::file_system_t> file_system)
    : parser_sender_t(std::move(file_system)), document_(document)
{
}

int corvane_parser_t::cmd_message(const std::wstring& text, int question)
{
    // Cancel answers 0 and the script goes on; the budget bounds a loop of questions.
    return resources::show_script_message(text, question);
}

void corvane_parser_t::cmd_flash(const std::wstring&, int, int)
{
    refuse(L"Flash write");
}

int corvane_parser_t::cmd_send(const std::wstring&)
{
    if (capsa_.empty())
        doc::throw_document_exception(translate_string(L"No capsa data to send."));
    dialog_corvane_capsa_t dialog(dialog_parent(), capsa_, address_, *clock_);
    // The script learns whether the transfer completed.
    return dialog.show_modal();
}

void corvane_parser_t::write_data(int, const char*, int)
{
    refuse(L"WWRK resource");
}

void corvane_parser_t::write_commands(const std::string& data, int address, int, int)
{
    capsa_ = data;
    address_ = address;
}

std::unique_ptr<corvane_parser_t> make_corvane_parser(doc::document_t* document,
                                                      std::unique_ptr<vfs::file_system_t> file_system)
{
    return std::make_unique<corvane_parser_t>(document, std::move(file_system));
}

void program_corvane_archive(doc::document_t* document)
{
    const std::wstring path =
        vfs::choose_file(true, vfs::make_file_filter(translate(L"Archive files"), L".zip;*.tar;*.quor-capsa", true), L"");
    if (path.empty())
        return;
    try {
        auto parser = make_corvane_parser(document, vfs::open_file_system(path));
        parser->cmd_file(L"script.txt", 0);
    } catch (const std::exception& e) {
        msg_box_t box;
        box << from_utf8(e.what());
        box.show();
    }
}

} // namespace gui

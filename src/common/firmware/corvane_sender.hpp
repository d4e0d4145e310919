#pragma once
// Resource packages for Corvane panels: the package's "script.txt" runs through a parser that
// takes only a capsa (the register image of a cmos command, with its flash address) and
// sends it through the capsa dialog. Text, font, bitmap, sound and flash commands are refused
// ("Operation <WWRK resource> is not supported for this object.").
//
//   auto parser = gui::make_corvane_parser(document, vfs::open_file_system(path));
//   parser->cmd_file(L"script.txt", 0);
#include <memory>
#include <string>

#include "firmware/isp_targets.hpp"
#include "firmware/resource_parser.hpp"

namespace doc {
class document_t;
}

namespace gui {

class corvane_parser_t : public resources::parser_sender_t {
public:
    corvane_parser_t(doc::document_t* document, std::unique_ptr<vfs::file_system_t> file_system);

    int cmd_message(const std::wstring& text, int question) override;
    void cmd_flash(const std::wstring& file, int address, int block) override;
    // Sends the capsa through the capsa dialog; 0 when the transfer completed, 1 otherwise.
    // Without a capsa: "No capsa data to send.".
    int cmd_send(const std::wstring& message) override;
    void write_data(int address, const char* data, int length) override;
    void write_commands(const std::string& data, int address, int code, int chunk_size) override;

    const std::string& capsa() const { return capsa_; }
    int address() const { return address_; }
    // The clock of the capsa dialog's waits (tests run them on a virtual one).
    void set_clock(net::details::programming_clock_t& clock) { clock_ = &clock; }

private:
    doc::document_t* document_;
    net::details::programming_clock_t* clock_ = &net::details::steady_programming_clock();
    std::string capsa_;
    int address_ = 0;
};

std::unique_ptr<corvane_parser_t> make_corvane_parser(doc::document_t* document,
                                                      std::unique_ptr<vfs::file_system_t> file_system);

// The main window's " Corvane Sensor data": a package chosen by the user, run through the
// Corvane parser; errors are shown in a message box.
void program_corvane_archive(doc::document_t* document);

} // namespace gui

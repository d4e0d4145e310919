#include "customisation/transfer_dialogs.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/combo_handlers.hpp"
#include "firmware/firmware_update.hpp"
#include "gui/formatter.hpp"
#include "link/protocol.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "programming/reply_queue.hpp"
#include "shell/folders.hpp"
#include "shell/main_window.hpp"

#include <filesystem>

namespace gui {

namespace {

constexpr int transfer_tick_ms = 1000;

std::mutex& remembered_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::array<std::wstring, 8>& remembered_paths()
{
    static std::array<std::wstring, 8> paths;
    return paths;
}

const transfer_language_t language_rows[transfer_language_count + 1] = {
    {L"Croatian", 26}, {L"Danish", 6},     {L"Dutch", 19},     {L"English", 9},     {L"Estonian", 37},
    {L"Finnish", 11},  {L"French", 12},    {L"German", 7},     {L"Hungarian", 14},  {L"Italian", 16},
    {L"Latvian", 38},  {L"Norwegian", 20}, {L"Polish", 21},    {L"Portuguese", 22}, {L"Russian", 25},
    {L"Spanish", 10},  {L"Swedish", 29},   {L"Ukrainian", 34}, {nullptr, 0},
};

// The same rows in the combo handler's table form.
const plant::combo_entry_t* language_combo_table()
{
    static const auto table = [] {
        std::array<plant::combo_entry_t, transfer_language_count + 1> rows{};
        for (int i = 0; i <= transfer_language_count; ++i)
            rows[static_cast<std::size_t>(i)] = {language_rows[i].text, language_rows[i].value};
        return rows;
    }();
    return table.data();
}

const std::vector<transfer_dialog_base_t::file_row_t> audio_rows(remembered_path_e busy, remembered_path_e open_door,
                                                                remembered_path_e call_incoming)
{
    return {
        {L"Busy", L"Path 'Busy' file", L"Wav files", L".wav", busy},
        {L"Open door", L"Path 'Open door' file", L"Wav files", L".wav", open_door},
        {L"Call incoming", L"Path 'Call incoming' file", L"Wav files", L".wav", call_incoming},
    };
}

// Runs a dialog modally on the main window.
template <class D>
void show_transfer_dialog(doc::document_t& document, std::uint32_t node_key)
{
    D dialog(document, node_key, application_t::get_instance().get_main_factory());
    dialog.show_modal();
}

} // namespace

// ---- remembered paths and languages -------------------------------------------------------

std::wstring remembered_path(remembered_path_e which)
{
    std::lock_guard lock(remembered_mutex());
    return remembered_paths()[static_cast<std::size_t>(which)];
}

void set_remembered_path(remembered_path_e which, const std::wstring& path)
{
    std::lock_guard lock(remembered_mutex());
    remembered_paths()[static_cast<std::size_t>(which)] = path;
}

const transfer_language_t* transfer_languages()
{
    return language_rows;
}

// ---- the base ------------------------------------------------------------------------------

transfer_dialog_base_t::transfer_dialog_base_t(doc::document_t& document_, std::uint32_t node_key_,
                                               widget_factory_t* parent)
    : dialog_thread_t(parent, &document_),
      out_packet(net::packet_t::inline_capacity),
      document(&document_),
      node_key(node_key_),
      clock_(&net::details::steady_programming_clock())
{
}

transfer_dialog_base_t::~transfer_dialog_base_t()
{
    shut_down();
}

void transfer_dialog_base_t::shut_down()
{
    {
        std::lock_guard lock(mutex);
        if (shut_)
            return;
        shut_ = true;
        running = false;
    }
    pause_wake_.notify_all();
    // The worker's waits and the reader's replies use the members: both end first.
    end_worker();
    tick_.cancel_timer();
    std::shared_ptr<net::protocol_t> links[3];
    {
        std::lock_guard lock(mutex);
        links[0] = std::move(service_link);
        links[1] = std::move(lower_link);
        links[2] = std::move(link);
    }
    for (auto& stack : links)
        if (stack) {
            stack->set_upper(std::unique_ptr<net::channel_t>());
            net::join_protocol_threads(stack);
        }
}

void transfer_dialog_base_t::build_content(container_t& c)
{
    const traits_t& t = traits();
    heading_label.caption = translate_string(t.heading);
    c << size(288, 12) << heading_label << newline;
    build_choices(c);
    const std::size_t rows = t.files.size();
    for (std::size_t i = 0; i < rows && i < file_buttons.size(); ++i) {
        file_buttons[i].caption = translate_string(t.files[i].button);
        path_labels[i].caption = translate_string(t.files[i].path_caption);
        c << size(101, 42) << mode(0) << file_buttons[i] << size(210, 42) << path_labels[i] << newline;
        file_buttons[i]->set_callback([this, i] { choose_file(i); });
    }
    c << size(288, 2);
    add_separator_line(c);
    status_label.caption = translate_string(t.status_caption);
    {
        std::lock_guard lock(status_mutex_);
        status_ = status_label.caption;
    }
    c << size(288, 39) << status_label << newline << size(288, 2);
    add_separator_line(c);
    start_button.caption = translate_string(t.start_button);
    exit_button.caption = translate_string(L"Exit");
    c << size(101, 28) << start_button << mode(2) << exit_button << newline;
    start_button->set_callback([this] { start_transfer(); });
    exit_button->set_callback([this] { end(0); });
    for (remembered_path_e which : t.emptied_at_build)
        set_remembered_path(which, std::wstring());
    update_start_button();
}

void transfer_dialog_base_t::update_start_button()
{
    const traits_t& t = traits();
    if (start_button.widget && t.files.size() == 1)
        start_button->enable(!remembered_path(t.files.front().path).empty());
}

void transfer_dialog_base_t::set_status_text(const std::wstring& text)
{
    {
        std::lock_guard lock(status_mutex_);
        status_ = text;
    }
    post_to_gui([this, text] {
        if (status_label.widget)
            status_label->set_text(text);
    });
}

std::wstring transfer_dialog_base_t::status_text() const
{
    std::lock_guard lock(status_mutex_);
    return status_;
}

bool transfer_dialog_base_t::transfer_running() const
{
    std::lock_guard lock(mutex);
    return running;
}

std::shared_ptr<net::protocol_t> transfer_dialog_base_t::current_link() const
{
    std::lock_guard lock(mutex);
    return link;
}

void transfer_dialog_base_t::choose_file(std::size_t row)
{
    const traits_t& t = traits();
    if (row >= t.files.size())
        return;
    const file_row_t& r = t.files[row];
    const std::wstring path =
        vfs::choose_file(true, vfs::make_file_filter(translate_string(r.filter_description), r.extension, true), std::wstring());
    if (path.empty())
        return;
    // The label is narrow: a long path shows its ends (the file name stays whole).
    if (path_labels[row].widget)
        path_labels[row]->set_text(net::dialog_firmware_update_t::shorten_path(path, 24));
    set_remembered_path(r.path, path);
    update_start_button();
}

bool transfer_dialog_base_t::open_source_locked(const std::wstring& path, bool& oversize)
{
    oversize = false;
    if (source.is_open())
        source.close();
    source.clear();
    if (path.empty())
        return false;
    source.open(std::filesystem::path(path), std::ios::binary);
    if (!source.is_open())
        return false;
    source.seekg(0, std::ios::end);
    const std::streamoff size = source.tellg();
    source.seekg(0, std::ios::beg);
    if (size < 0)
        return false;
    oversize = static_cast<std::uint64_t>(size) > max_transfer_file;
    bytes_total = oversize ? 0 : static_cast<std::uint32_t>(size);
    return true;
}

void transfer_dialog_base_t::report_unopened(const std::wstring& path)
{
    const std::wstring text = translate_string(L"Cannot open file") + L" " + path;
    post_to_gui([text] { msg_box_t(mb_ok_e) << text; });
}

void transfer_dialog_base_t::start_transfer()
{
    if (begin_transfer())
        start_download();
}

bool transfer_dialog_base_t::begin_transfer()
{
    if (!check_choices())
        return false;
    const traits_t& t = traits();
    const std::wstring path = remembered_path(t.files.front().path);
    if (path.empty()) {
        set_status_text(translate_string(t.choose_first_text ? t.choose_first_text : t.missing_path_text));
        return false;
    }
    // Every file of the dialog is checked before anything is sent.
    for (const file_row_t& row : t.files) {
        std::error_code error;
        const std::wstring other = remembered_path(row.path);
        if (!other.empty() && std::filesystem::file_size(std::filesystem::path(other), error) > max_transfer_file &&
            !error) {
            set_status_text(translate_string(t.oversize_text));
            return false;
        }
    }
    bool opened = false;
    bool oversize = false;
    const std::wstring start_title = translate_string(t.start_title);
    {
        std::lock_guard lock(mutex);
        if (running)
            return false;
        if (auto* audio = dynamic_cast<audio_transfer_dialog_t*>(this)) {
            audio->message_step = 0;
            audio->message_index = 0;
        }
        title = start_title;
        ticks_left = transfer_tick_budget;
        record_queue.clear();
        opened = open_source_locked(path, oversize);
        if (opened && !oversize)
            running = true;
    }
    if (!opened) {
        msg_box_t(mb_ok_e) << translate_string(L"Cannot open file") + L" " + path;
        return false;
    }
    if (oversize) {
        {
            std::lock_guard lock(mutex);
            source.close();
        }
        set_status_text(translate_string(t.oversize_text));
        return false;
    }
    set_status_text(start_title);
    return true;
}

bool transfer_dialog_base_t::pause_ms(std::uint32_t ms)
{
    std::unique_lock lock(mutex);
    const auto over = [this] { return !running || shut_; };
    if (over())
        return false;
    clock().wait_until(lock, pause_wake_, clock().now_ms() + ms, over);
    return !over();
}

void transfer_dialog_base_t::start_tick()
{
    if (manual_tick_)
        return;
    tick_.start_timer(factory(), [this] { on_tick(); }, transfer_tick_ms);
}

void transfer_dialog_base_t::stop_tick()
{
    post_to_gui([this] { tick_.cancel_timer(); });
}

// ---- the four dialogs --------------------------------------------------------------------

dialog_font_customization_t::dialog_font_customization_t(doc::document_t& document, std::uint32_t node_key,
                                                         widget_factory_t* parent)
    : transfer_dialog_base_t(document, node_key, parent)
{
}

dialog_font_customization_t::~dialog_font_customization_t()
{
    shut_down();
}

const transfer_dialog_base_t::traits_t& dialog_font_customization_t::traits() const
{
    static const traits_t t{L"Font resource:",
                            L"Select font file",
                            L"Download",
                            L"Downloading font resource... ",
                            L"Image too large!",
                            L"Font file path is missing",
                            6,
                            L"font_msg.json",
                            "font_msg.json",
                            {{L"Font", L"Path 'Font' file", L"Font files", L".bin", remembered_path_e::font}},
                            {remembered_path_e::font},
                            false,
                            L"Choose a font file first"};
    return t;
}

transfer_dialog_base_t::start_fields_t dialog_font_customization_t::start_fields() const
{
    return {1, 0, 0};
}

dialog_image_customization_t::dialog_image_customization_t(doc::document_t& document, std::uint32_t node_key,
                                                           widget_factory_t* parent)
    : transfer_dialog_base_t(document, node_key, parent)
{
}

dialog_image_customization_t::~dialog_image_customization_t()
{
    shut_down();
}

const transfer_dialog_base_t::traits_t& dialog_image_customization_t::traits() const
{
    // The panels read images from the vocal message file name too.
    static const traits_t t{L"Image resource:",
                            L"Select image file",
                            L"Download",
                            L"Downloading font resource... ",
                            L"Image too large!",
                            L"Font file path is missing",
                            6,
                            L"image_msg.json",
                            "vocal_msg.json",
                            {{L"Image", L"Path 'Image' file", L"Image files", L".bmp", remembered_path_e::image}},
                            {remembered_path_e::image},
                            false,
                            L"Choose an image file first"};
    return t;
}

transfer_dialog_base_t::start_fields_t dialog_image_customization_t::start_fields() const
{
    return {2, 0, 0};
}

dialog_plate_language_audio_customization_t::dialog_plate_language_audio_customization_t(doc::document_t& document,
                                                                                         std::uint32_t node_key,
                                                                                         widget_factory_t* parent)
    : audio_transfer_dialog_t(document, node_key, parent)
{
}

dialog_plate_language_audio_customization_t::~dialog_plate_language_audio_customization_t()
{
    shut_down();
}

const transfer_dialog_base_t::traits_t& dialog_plate_language_audio_customization_t::traits() const
{
    static const traits_t t{L"Audio language update:",
                            L"Select audio files",
                            L"Update",
                            L"Updating audio language... ",
                            L"File too large!",
                            L"You need to select an audio file",
                            9,
                            L"vocal_msg.json",
                            "vocal_msg.json",
                            audio_rows(remembered_path_e::language_busy, remembered_path_e::language_open_door,
                                       remembered_path_e::language_call_incoming),
                            {remembered_path_e::language_busy},
                            true};
    return t;
}

transfer_dialog_base_t::start_fields_t dialog_plate_language_audio_customization_t::start_fields() const
{
    const int row = language_index >= 0 && language_index < transfer_language_count ? language_index : 0;
    return {0, static_cast<std::uint8_t>(language_rows[row].value), static_cast<std::uint8_t>(message_index)};
}

void dialog_plate_language_audio_customization_t::build_choices(container_t& c)
{
    language_label.caption = translate_string(L"Select language:");
    c << size(210, 12) << language_label << newline;
    c << size(210, 14) << language_list << newline;
    combo_handler_t(language_combo_table()).fill(language_list.widget, language_index);
    language_list->set_callback([this] { on_language_selected(); });
}

bool dialog_plate_language_audio_customization_t::on_language_selected()
{
    if (!language_list.widget)
        return true;
    try {
        const int value = combo_handler_t(language_combo_table()).get_value(language_list.widget);
        for (int i = 0; i < transfer_language_count; ++i)
            if (language_rows[i].value == value) {
                std::lock_guard lock(mutex);
                language_index = i;
                return true;
            }
    } catch (const std::exception& e) {
        msg_box_t(mb_ok_e) << from_utf8(e.what());
        return false;
    }
    return false;
}

dialog_plate_vocal_customization_t::dialog_plate_vocal_customization_t(doc::document_t& document, std::uint32_t node_key,
                                                                       widget_factory_t* parent)
    : audio_transfer_dialog_t(document, node_key, parent)
{
}

dialog_plate_vocal_customization_t::~dialog_plate_vocal_customization_t()
{
    shut_down();
}

const transfer_dialog_base_t::traits_t& dialog_plate_vocal_customization_t::traits() const
{
    static const traits_t t{L"Vocal resource info:",
                            L"Select audio files",
                            L"Download",
                            L"Downloading busy message... ",
                            L"Image too large!",
                            L"You need to select an audio file for all messages",
                            9,
                            L"vocal_msg.json",
                            "vocal_msg.json",
                            audio_rows(remembered_path_e::vocal_busy, remembered_path_e::vocal_open_door,
                                       remembered_path_e::vocal_call_incoming),
                            {remembered_path_e::vocal_busy, remembered_path_e::vocal_open_door,
                             remembered_path_e::vocal_call_incoming}};
    return t;
}

transfer_dialog_base_t::start_fields_t dialog_plate_vocal_customization_t::start_fields() const
{
    return {0, 0xAA, static_cast<std::uint8_t>(message_index)};
}

// ---- commands -----------------------------------------------------------------------------

void show_font_customization(doc::document_t& document, std::uint32_t node_key)
{
    show_transfer_dialog<dialog_font_customization_t>(document, node_key);
}

void show_image_customization(doc::document_t& document, std::uint32_t node_key)
{
    show_transfer_dialog<dialog_image_customization_t>(document, node_key);
}

void show_plate_language_audio_customization(doc::document_t& document, std::uint32_t node_key)
{
    show_transfer_dialog<dialog_plate_language_audio_customization_t>(document, node_key);
}

void show_plate_vocal_customization(doc::document_t& document, std::uint32_t node_key)
{
    show_transfer_dialog<dialog_plate_vocal_customization_t>(document, node_key);
}

void install_transfer_dialogs()
{
    plant::module_customization_services_t& windows = plant::module_customization_services();
    windows.font = &show_font_customization;
    windows.image = &show_image_customization;
    windows.language_audio = &show_plate_language_audio_customization;
    windows.vocal_message = &show_plate_vocal_customization;
}

} // namespace gui

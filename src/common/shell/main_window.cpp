#include "shell/main_window.hpp"

#include <atomic>
#include <cstdio>
#include <exception>
#include <utility>

#include "base/assert.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant_types.hpp"
#include "gui/dialog.hpp"
#include "gui/dispatch.hpp"
#include "shell/config.hpp"
#include "shell/options.hpp"

namespace gui {

namespace {

std::atomic<int> process_exit_code{0};

// Key codes of the accelerators (Ctrl = modifier 2).
constexpr int ctrl_modifier = 2;

} // namespace

main_window_services_t& main_window_services()
{
    static main_window_services_t services;
    return services;
}

int get_build_level() { return 2; }

// ---- window_t ------------------------------------------------------------------------------------

window_t::window_t(widget_factory_t* frame) : frame_(frame) { LZ_ASSERT(frame_ != nullptr); }

window_t::~window_t()
{
    application_t::get_instance().forget_main_window(this);
    // The frame may outlive this object (the toolkit destroys it later): its functions must
    // no longer reach it.
    if (frame_) {
        frame_->set_close_handler(std::function<bool()>());
        if (drain_id_)
            frame_->remove_handler(drain_id_);
    }
    // The plant goes first, as when another replaces it: its views and its tools (an IP
    // plant's device chooser) leave the bars while these still exist.
    replace_document(nullptr);
    accelerators_.reset();
    menu_bar_.reset();
    status_bar_.reset();
    tool_bar_.reset();
    notebook_.reset();
}

void window_t::set_title(const std::wstring& title)
{
    if (frame_)
        frame_->set_title(title);
}

int window_t::add_entry(menu_item_t* menu, const std::wstring& menu_name, const std::wstring& label,
                        const std::wstring& image, callback_t action, bool available)
{
    int id = 0;
    if (menu)
        id = menu->add_item(label, available ? std::move(action) : callback_t([] {}), image);
    entries_.push_back(entry_t{menu_name, label, image, id, available});
    if (!available && id)
        disabled_ids_.push_back(id);
    return id;
}

const window_t::entry_t* window_t::find_entry(const std::wstring& menu, const std::wstring& label) const
{
    for (const entry_t& entry : entries_)
        if (entry.menu == menu && entry.label == label)
            return &entry;
    return nullptr;
}

namespace {

// How a command treats the window without a plant.
enum class without_plant_e {
    runs, // it runs (with no document)
    does_nothing,
    asks_for_one, // "You need to open a document to do this."
};

// A command's place in the menus.
struct command_row_t {
    std::string_view id;
    const wchar_t* menu;   // "Device", "Advanced" or "Help"
    const wchar_t* prefix; // untranslated text before the label, or null
    const wchar_t* label;  // translated
    const wchar_t* image;
    without_plant_e without_plant;
    bool (*shown)(); // null: always
};

bool panelsmith_enabled() { return opt::enable_panelsmith.value; }
bool build_level_above_0() { return get_build_level() > 0; }
bool build_level_above_1() { return get_build_level() > 1; }

// The menus' commands, in their order: the declared ids of main_window_commands().
const command_row_t command_rows[] = {
    {window_command::configure, L"Device", nullptr, L"Configure", L"configure.png", without_plant_e::runs, nullptr},
    {window_command::program, L"Device", nullptr, L"Program", L"arrowdn.png", without_plant_e::does_nothing, nullptr},
    {window_command::phone_book, L"Device", nullptr, L"Phone book", L"book.png", without_plant_e::does_nothing, nullptr},
    {window_command::diagnostic, L"Device", nullptr, L"Diagnostic", L"inspect.png", without_plant_e::runs, nullptr},
    {window_command::discovery, L"Device", nullptr, L"Discovery", L"discover.png", without_plant_e::does_nothing, nullptr},
    {window_command::panelsmith, L"Device", nullptr, L"Panelsmith", L"discover.png", without_plant_e::runs,
     &panelsmith_enabled},
    {window_command::firmware_update, L"Advanced", nullptr, L"FW update", L"firmware.png", without_plant_e::runs,
     &build_level_above_0},
    {window_command::modular_version, L"Advanced", nullptr, L"Modular FW version", L"fwversion.png",
     without_plant_e::runs, nullptr},
    {window_command::corvane_sensor_data, L"Advanced", L" Corvane ", L"Sensor data", L"capsa.png",
     without_plant_e::asks_for_one, &build_level_above_1},
    {window_command::corvane_version, L"Advanced", L" Corvane ", L"version", L"fwversion.png", without_plant_e::runs,
     nullptr},
    {window_command::injection, L"Advanced", nullptr, L"Injection", L"injection.png", without_plant_e::runs, nullptr},
    {window_command::about, L"Help", nullptr, L"About", L"info.png", without_plant_e::runs, nullptr},
    {window_command::help, L"Help", nullptr, L"Hints useful", L"info.png", without_plant_e::runs, nullptr},
};

} // namespace

lz::declared_registry_t<window_command_t>& main_window_commands()
{
    static lz::declared_registry_t<window_command_t> commands([] {
        std::vector<std::string_view> ids;
        for (const command_row_t& row : command_rows)
            ids.push_back(row.id);
        return ids;
    }());
    return commands;
}

void window_t::add_commands(menu_item_t* menu, const wchar_t* menu_name)
{
    const window_commands_t& commands = main_window_commands();
    for (const command_row_t& row : command_rows) {
        if (std::wstring_view(row.menu) != menu_name || (row.shown && !row.shown()))
            continue;
        const std::wstring label = (row.prefix ? std::wstring(row.prefix) : std::wstring()) + translate(row.label);
        const window_command_t* registered = commands.find(row.id);
        // The command is looked up when it runs: the one registered then runs.
        add_entry(
            menu, menu_name, label, row.image,
            [this, command = &row] {
                const window_command_t* run = main_window_commands().find(command->id);
                if (!run || !*run)
                    return;
                if (!document_ && command->without_plant == without_plant_e::does_nothing)
                    return;
                if (!document_ && command->without_plant == without_plant_e::asks_for_one) {
                    msg_box_t(mb_ok_e) << translate(L"You need to open a document to do this.");
                    return;
                }
                (*run)(window_command_context_t{frame_.get(), document_});
            },
            registered && *registered);
    }
}

void window_t::build_menus()
{
    menu_bar_.reset(frame_->make_menu_bar());
    auto add_menu = [this](const wchar_t* title) -> menu_item_t* {
        return menu_bar_ ? menu_bar_->add_menu(translate(title)) : nullptr;
    };
    auto add_submenu = [](menu_item_t* menu, const std::wstring& label, const std::wstring& image) -> menu_item_t* {
        return menu ? menu->add_submenu(label, image) : nullptr;
    };

    // File
    menu_item_t* file = add_menu(L"File");
    menu_item_t* new_menu = add_submenu(file, translate(L"New"), L"new.png");
    for (const doc::plant_type_menu_item_t& item : doc::new_menu_items()) {
        const std::size_t index = item.index;
        add_entry(new_menu, L"New", item.text, item.image, [this, index] { new_document(index, false); }, true);
    }
    menu_item_t* reload_menu = add_submenu(file, translate(L"Reload from"), L"reload.png");
    for (const doc::plant_type_menu_item_t& item : doc::reload_menu_items()) {
        const std::size_t index = item.index;
        add_entry(reload_menu, L"Reload from", item.text, item.image, [this, index] { new_document(index, true); },
                  true);
    }
    open_id_ = add_entry(file, L"File", translate(L"Open\tCtrl+O"), L"open.png", [this] { on_open(); }, true);
    save_id_ = add_entry(file, L"File", translate(L"Save\tCtrl+S"), L"save.png", [this] { on_save(); }, true);
    add_entry(file, L"File", translate(L"Save as"), L"saveas.png", [this] { on_save_as(); }, true);
    recent_menu_ = add_submenu(file, translate(L"Recent"), L"");
    exit_id_ = add_entry(file, L"File", translate(L"Exit\tCtrl+Q"), L"quit.png", [this] { on_exit(); }, true);

    // Edit: filled by the views of the current document.
    edit_menu_ = add_menu(L"Edit");

    // Device, its Advanced submenu and Help: the registered commands.
    menu_item_t* device = add_menu(L"Device");
    add_commands(device, L"Device");
    add_commands(add_submenu(device, translate(L"Advanced"), L"advanced.png"), L"Advanced");
    add_commands(add_menu(L"Help"), L"Help");
}

void window_t::build_tool_bar()
{
    struct tool_desc_t {
        const wchar_t* menu;
        const wchar_t* entry;  // untranslated menu label
        const wchar_t* label;
        const wchar_t* image;
        const wchar_t* tooltip;
    };
    static const tool_desc_t desc[] = {
        {L"File", L"Open\tCtrl+O", L"Open", L"open.png", L"Opens a file"},
        {L"File", L"Save\tCtrl+S", L"Save", L"save.png", L"Saves the current plant"},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        {L"Device", L"Configure", L"Configure", L"configure.png", L"Opens the configuration dialog"},
        {L"Device", L"Program", L"Program", L"arrowdn.png", L"Programs a device"},
        {L"Device", L"Phone book", L"Phone book", L"book.png", L"Builds a phone book for the plant"},
        {L"Device", L"Diagnostic", L"Diagnostic", L"inspect.png", L"Opens the monitoring window"},
        {L"Device", L"Discovery", L"Discovery", L"discover.png", L"Opens the device discovery window"},
        {L"Device", L"Panelsmith", L"Panelsmith", L"discover.png", L"Starts the interface designer"},
    };
    for (const tool_desc_t& d : desc) {
        if (!d.menu) {
            tools_.push_back(tool_t{});
            if (tool_bar_)
                tool_bar_->add_separator();
            continue;
        }
        const entry_t* entry = find_entry(d.menu, translate(d.entry));
        if (!entry)
            continue;  // "Panelsmith" without "enable-panelsmith"
        tools_.push_back(tool_t{translate(d.label), d.image, translate(d.tooltip), entry->id});
        if (tool_bar_)
            tool_bar_->add_tool(entry->id, translate(d.label), d.image, translate(d.tooltip));
    }
    if (tool_bar_)
        tool_bar_->realize();
}

void window_t::build()
{
    if (built_)
        return;
    built_ = true;

    // 1. Placement: the stored rectangle (10, 10, 640 x 480 until the first close stores one),
    // which the toolkit keeps on the display.
    const geo::rect_t<int> position = cfg::get_config()->position;
    frame_->set_rect(position);
    // 2. Tool bar.
    tool_bar_.reset(frame_->make_tool_bar());
    // 3. Menus.
    build_menus();
    // 4. The notebook of the document's views.
    notebook_.reset(frame_->make_notebook(std::function<void(int)>()));
    if (document_)
        create_document_views();
    else
        show_start_page();
    // 5. Close handler.
    frame_->set_close_handler([this] { return query_close(); });
    // 6. Status bar: 120, what the window leaves, 100 (at the configured width: 120,
    // width - 220, the rest). The middle field follows the window, so a long text ends within
    // the bar, cut short there with its whole text in the field's tooltip.
    status_bar_.reset(frame_->make_status_bar());
    if (status_bar_) {
        const int widths[3] = {120, -1, 100};
        status_bar_->set_fields(3, widths);
    }
    // 7. Accelerators.
    accelerators_.reset(frame_->make_accelerator());
    if (accelerators_) {
        accelerators_->add(ctrl_modifier, 'O', open_id_);
        accelerators_->add(ctrl_modifier, 'S', save_id_);
        accelerators_->add(ctrl_modifier, 'Q', exit_id_);
        accelerators_->apply();
    }
    // 8. Tools.
    build_tool_bar();
    update_recent_menu();
    // Entries whose subsystem is missing are greyed out.
    for (int id : disabled_ids_)
        main_window_services().disable_command(frame_.get(), id);
    // 9. The call queue.
    drain_id_ = frame_->add_handler([this] { invoker_.drain(); });
    widget_factory_t* frame = frame_.get();
    const int id = drain_id_;
    invoker_.attach([frame, id] { frame->notify(id); });
}

void window_t::show()
{
    build();
    frame_->show();
}

void window_t::end()
{
    if (frame_)
        frame_->end(0);
}

void window_t::set_status_text(const std::wstring& text, int field)
{
    if (status_bar_)
        status_bar_->set_text(text, field);
}

// ---- application_t ---------------------------------------------------------------------------

application_t& application_t::get_instance()
{
    static application_t instance;
    return instance;
}

void application_t::set_main_window(window_t* window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    main_window_ = window;
}

void application_t::forget_main_window(window_t* window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (main_window_ == window)
        main_window_ = nullptr;
}

window_t* application_t::get_main_window() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return main_window_;
}

widget_factory_t* application_t::get_main_factory() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return main_window_ ? main_window_->frame() : nullptr;
}

document_ptr_t application_t::get_document() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return main_window_ ? main_window_->get_document() : document_ptr_t();
}

bool application_t::post(std::function<void()> call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!main_window_)
        return false;
    main_window_->command_handler().post(std::move(call));
    return true;
}

unattended_run_e missing_unattended_run(bool document_open)
{
    const main_window_services_t& services = main_window_services();
    // In the order the start-up runs them.
    if (opt::collect_logs.value != 0) {
        if (!document_open)
            return unattended_collect_logs_without_plant_e;
        if (!services.run_log_collection)
            return unattended_collect_logs_e;
    }
    const bool plant_made = doc::find_device_plant_type(opt::device_plant.value) != nullptr;
    if (!opt::device_plant.value.empty() && !plant_made)
        return unattended_device_plant_unknown_type_e;
    if (plant_made && !services.update_device_from_command_line)
        return unattended_device_plant_e;
    // "test-prog" programs a node of the opened plant, or of the one "device-plant" made.
    if (!opt::test_prog.value.empty()) {
        if (!document_open && !plant_made)
            return unattended_test_prog_without_plant_e;
        if (!(services.find_node_by_name && services.program_node))
            return unattended_test_prog_e;
    }
    return unattended_none_e;
}

std::wstring unattended_run_refusal(unattended_run_e run)
{
    const wchar_t* text = nullptr;
    switch (run) {
    case unattended_collect_logs_e:
        text = L"collect-logs: the log collection from the gateways is not available in this version.";
        break;
    case unattended_device_plant_e:
        text = L"device-plant: updating a device from the command line is not available in this version.";
        break;
    case unattended_test_prog_e:
        text = L"test-prog: device programming is not available in this version.";
        break;
    case unattended_collect_logs_without_plant_e:
        text = L"collect-logs: name the plant file whose gateways to collect the logs from.";
        break;
    case unattended_test_prog_without_plant_e:
        text = L"test-prog: name the plant file that holds the node to program.";
        break;
    case unattended_device_plant_unknown_type_e: {
        std::wstring titles;
        for (const doc::document_type_t& type : doc::document_types()) {
            if (!type.title)
                continue;
            titles += (titles.empty() ? L"\"" : L", \"") + std::wstring(type.title) + L"\"";
        }
        return format_t(translate(L"device-plant: no plant type's name contains \"%1\" (upper and lower case "
                                  L"differ). The plant types are: %2."))
               % opt::device_plant.value % titles;
    }
    case unattended_none_e:
        return std::wstring();
    }
    return translate_string(text);
}

void window_t::refuse_unattended_run(unattended_run_e run)
{
    const std::string text = to_utf8(unattended_run_refusal(run));
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // Nothing was done to the plant: it goes without the save question, which no one is
    // there to answer.
    set_document(nullptr);
    exit_application(unattended_refused_exit_code);
}

std::unique_ptr<window_t> application_t::create_main_window(const std::wstring& file)
{
    auto window = std::make_unique<window_t>(make_frame_factory(nullptr));
    set_main_window(window.get());
    window->show();

    main_window_services_t& services = main_window_services();
    if (!file.empty()) {
        // An unattended run has no one to close the loader's messages (a damaged file, a file
        // that is not a plant): without the toolkit's boxes they go to stderr.
        struct boxes_to_stderr_t {
            bool on = !opt::test_prog.value.empty() || opt::collect_logs.value != 0;
            message_box_hook_t shown = on ? set_message_box_hook(nullptr) : message_box_hook_t();
            ~boxes_to_stderr_t()
            {
                if (on)
                    set_message_box_hook(std::move(shown));
            }
        } unattended_boxes;
        window->open_file(file);
    }

    // An unattended run whose subsystem is missing cannot do its job: it says why and the
    // program ends with a failure code instead of waiting for a user who is not there.
    const unattended_run_e missing = missing_unattended_run(window->get_document() != nullptr);
    if (missing != unattended_none_e) {
        window->refuse_unattended_run(missing);
        return window;
    }

    if (!file.empty() && opt::collect_logs.value != 0 && window->get_document())
        post([] {
            if (document_ptr_t document = application_t::get_instance().get_document()) {
                exit_application(main_window_services().run_log_collection(document));
            }
        });

    if (!opt::device_plant.value.empty()) {
        const auto& types = doc::document_types();
        if (const doc::document_type_t* type = doc::find_device_plant_type(opt::device_plant.value)) {
            window->new_document(static_cast<std::size_t>(type - types.data()), false);
            if (window->get_document())
                services.update_device_from_command_line(window->get_document());
        }
    }

    if (!opt::test_prog.value.empty() && window->get_document()) {
        const std::uint32_t id = services.find_node_by_name(*window->get_document(), opt::test_prog.value);
        if (id != 0) {
            document_ptr_t document = window->get_document();
            post([document, id] { main_window_services().program_node(document, id); });
        } else {
            // Nothing to program: the run ends at once instead of waiting for a user.
            const std::string text =
                to_utf8((format_t(translate(L"test-prog: the plant has no node named \"%1\".")) % opt::test_prog.value).str());
            std::fprintf(stderr, "%s\n", text.c_str());
            std::fflush(stderr);
            window->set_document(nullptr);
            exit_application(unattended_refused_exit_code);
        }
    }
    return window;
}

// ---- posting -------------------------------------------------------------------------------------

void post_to_main_window(std::function<void()> call) { application_t::get_instance().post(std::move(call)); }

void post_status_message(const std::wstring& text, int field)
{
    application_t::get_instance().post([text, field] {
        if (window_t* window = application_t::get_instance().get_main_window())
            window->set_status_text(text, field);
    });
}

void post_open_file(const std::wstring& path)
{
    application_t::get_instance().post([path] {
        if (window_t* window = application_t::get_instance().get_main_window())
            window->open_recent(path);
    });
}

namespace {

int exit_holds = 0;          // GUI thread
bool exit_deferred = false;  // GUI thread

void close_main_window()
{
    if (exit_holds > 0) {
        exit_deferred = true;
        return;
    }
    if (window_t* window = application_t::get_instance().get_main_window())
        window->on_exit();
}

} // namespace

void exit_application(int code)
{
    application_t::get_instance().post([] { close_main_window(); });
    process_exit_code = code;
}

exit_hold_t::exit_hold_t() { ++exit_holds; }

exit_hold_t::~exit_hold_t()
{
    if (--exit_holds == 0 && exit_deferred) {
        exit_deferred = false;
        application_t::get_instance().post([] { close_main_window(); });
    }
}

int get_exit_code() { return process_exit_code; }

void set_exit_code(int code) { process_exit_code = code; }

int exit_code_after_exception()
{
    const int code = process_exit_code;
    if (code == 0 && !opt::test_prog.value.empty())
        return 1;
    return code;
}

std::wstring unexpected_exception_text(std::exception_ptr error)
{
    std::wstring text = translate(L"Unexpected exception has occurred: %s, the program will terminate.");
    const std::size_t pos = text.find(L"%s");
    if (pos != std::wstring::npos)
        text.replace(pos, 2, describe_exception(error));
    return text;
}

void install_exception_reporter()
{
    set_callback_exception_reporter([](std::exception_ptr error) {
        if (!opt::test_prog.value.empty()) {
            // An unattended programming run that failed this way has not succeeded: no one is
            // there to answer a message box, so the program ends with a failure code.
            const std::string text = to_utf8(unexpected_exception_text(error));
            std::fprintf(stderr, "%s\n", text.c_str());
            exit_application(exit_code_after_exception());
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const doc::document_exception_t& e) {
            // The message rolls back the open transaction of the document the user edits.
            std::wstring text;
            if (document_ptr_t document = application_t::get_instance().get_document())
                text = e.message(*document);
            else
                text = from_utf8(e.what());
            msg_box_t(mb_ok_e | mb_error_e) << text;
        } catch (const std::logic_error&) {
            // A fault of the program: what the command began is taken back, and the box says
            // what to do (the fault's own text goes to the debug log).
            if (document_ptr_t document = application_t::get_instance().get_document()) {
                try {
                    document->end_transaction(*document, false, true);
                } catch (...) {
                    // What the roll-back could not undo stays an undo step.
                }
            }
            msg_box_t(mb_ok_e | mb_error_e) << failed_command_text(error);
        } catch (...) {
            msg_box_t(mb_ok_e | mb_error_e) << describe_exception(error);
        }
    });
}

} // namespace gui

#include "firmware/firmware_update.hpp"

#include "addressing/address_space.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "firmware/firmware_tags.hpp"
#include "firmware/modularbus_protocol.hpp"
#include "gui/aspects.hpp"
#include "gui/formatter.hpp"
#include "link/device_stacks.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"
#include "link/protocol_service.hpp"
#include "link/reply_codes.hpp"
#include "link/wire.hpp"
#include "programming/app_layers.hpp"
#include "programming/connect_failure.hpp"
#include "programming/pass_proto.hpp"
#include "programming/plim_layers.hpp"
#include "programming/session.hpp"
#include "programming/tarn_bus.hpp"
#include "shell/config.hpp"
#include "shell/dialog_general.hpp"
#include "shell/file_system.hpp"
#include "shell/folders.hpp"
#include "shell/options.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <streambuf>
#include <thread>
#include <unistd.h>

namespace net {

namespace {

constexpr int budget_full = 20;
constexpr int tick_ms = 1000;
constexpr int restart_wait_ms = 4000;
constexpr int boot_wait_ms = 500;
constexpr int reconnect_wait_ms = 10000;
constexpr int tarn_settle_ms = 2000;
constexpr std::uint32_t tarn_open_timeout_ms = 5000;
constexpr std::uint16_t version_record_code = 0x5B;
constexpr std::uint8_t tarn_version_request = 5;
constexpr std::uint8_t tarn_version_reply = 6;
constexpr std::uint32_t tarn_broadcast_destination = 180;

packet_t version_request()
{
    packet_t out;
    out << u8_t(0x5B) << u8_t(0x80) << u8_t(0x00);
    return out;
}

// A stream buffer that keeps at most `cap` bytes of what is written to a file and fails
// past it.
class capped_file_buf_t : public std::streambuf {
public:
    capped_file_buf_t(std::ofstream& out, std::uint64_t cap) : out_(out), cap_(cap) {}
    bool over() const { return over_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (over_ || written_ + static_cast<std::uint64_t>(n) > cap_) {
            over_ = true;
            return 0;
        }
        out_.write(s, n);
        written_ += static_cast<std::uint64_t>(n);
        return out_ ? n : 0;
    }

private:
    std::ofstream& out_;
    std::uint64_t cap_;
    std::uint64_t written_ = 0;
    bool over_ = false;
};

} // namespace

firmware_capsa_sender_t& firmware_capsa_sender()
{
    static firmware_capsa_sender_t hook;
    return hook;
}

std::wstring incomplete_firmware_text()
{
    return tr(L"The device may have been left with an incomplete firmware: run the update again before using it.");
}

std::uint32_t firmware_block_size()
{
    static const std::uint32_t size = [] {
        const int value = opt::fw_block_size.get();
        if (value >= 1 && value <= 64)
            return static_cast<std::uint32_t>(value);
        debug_line_t line;
        line.put_ascii("fw-block-size outside 1..64, 64 used");
        return std::uint32_t(64);
    }();
    return size;
}

// ---- packages -----------------------------------------------------------------------------

namespace firmware_package {

trailer_t read_trailer(std::istream& image, std::uint32_t piece)
{
    piece = std::clamp<std::uint32_t>(piece, 1, 64);
    std::array<char, 64> chunk{};
    image.clear();
    image.seekg(0);
    while (image.read(chunk.data(), piece) || image.gcount() > 0) {
        if (!image)
            break;
    }
    image.clear();
    image.seekg(0);
    trailer_t t;
    t.byte32 = static_cast<std::uint8_t>(chunk[32]);
    t.signature.assign(chunk.data() + 40, 4);
    return t;
}

bool accept_direct(const trailer_t& t, unsigned h)
{
    const bool known = h == 160 || h == 161 || h == 162;
    if (t.unsigned_image())
        return !known;
    if ((t.signature == "HwP1" && h == 160) || (t.signature == "HwQ1" && h == 161) || (t.signature == "HwR1" && h == 162))
        return true;
    return !known && (t.signature == "HwP0" || t.signature == "HwQ0" || t.signature == "HwR0");
}

bool accept_plim_block(const trailer_t& t, unsigned h, unsigned r)
{
    if (t.unsigned_image())
        return true;
    if (h == 161)
        return (t.signature == "HwQ1" && r >= 2) || (t.signature == "HwQ0" && r < 2);
    return t.signature == "HwQ0";
}

bool accept_tarn(const trailer_t& t, unsigned m)
{
    if (t.unsigned_image())
        return m < 2;
    if (m >= 2)
        return t.signature == "HwP1" || t.signature == "HwR1";
    return t.signature == "HwP0" || t.signature == "HwR0";
}

bool refuse_single_image(const trailer_t& t, unsigned h)
{
    if (t.unsigned_image())
        return h == 160 || h == 161;
    const std::string& s = t.signature;
    if (s != "HwP0" && s != "HwP1" && s != "HwQ0" && s != "HwQ1")
        return false;
    return (h == 160 && s != "HwP1") || (h == 161 && s != "HwQ1");
}

temp_folder_t::~temp_folder_t()
{
    remove();
}

const std::filesystem::path& temp_folder_t::make()
{
    if (!path_.empty())
        return path_;
    const std::wstring root = vfs::get_user_state_root();
    if (!vfs::create_private_folder(root))
        throw std::runtime_error("Cannot create the folder " + to_utf8(root));
    std::string pattern = (std::filesystem::path(to_utf8(root)) / "firmware-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("Cannot create a temporary folder in " + to_utf8(root));
    path_ = pattern;
    return path_;
}

void temp_folder_t::remove()
{
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (ec) {
        debug_line_t line;
        line.put_ascii("Directory didn't remove correctly!");
    }
    path_.clear();
}

selection_t select_entry(const std::wstring& package, temp_folder_t& folder, std::uint32_t piece,
                         const std::function<bool(const trailer_t&)>& accept)
{
    const std::wstring bad = tr(L"Cannot open zip file correctly!");
    selection_t out;
    std::error_code ec;
    const auto package_size = std::filesystem::file_size(std::filesystem::path(to_utf8(package)), ec);
    if (ec || package_size > max_package_size) {
        out.error = bad;
        return out;
    }
    vfs::zip_reader_t zip;
    if (!zip.open(to_utf8(package))) {
        // An archive of nothing but its end record holds no entries.
        std::ifstream in(std::filesystem::path(to_utf8(package)), std::ios::binary);
        char head[4] = {};
        const bool empty_archive = package_size == 22 && in.read(head, 4) && std::string(head, 4) == "PK\x05\x06";
        out.error = empty_archive ? tr(L"Size = 0!") : bad;
        return out;
    }
    if (zip.entries().size() + zip.folders().size() > max_entries) {
        out.error = bad;
        return out;
    }
    if (zip.entries().empty()) {
        out.error = tr(L"Size = 0!");
        return out;
    }
    const std::filesystem::path& dir = folder.make();
    for (const std::string& name : zip.entries()) {
        // The folder is flat: a name with a folder part is not unpacked.
        if (name.find_first_of("/\\") != std::string::npos || !vfs::is_safe_entry_name(from_utf8(name))) {
            out.error = bad;
            return out;
        }
        for (const auto& old : std::filesystem::directory_iterator(dir, ec))
            std::filesystem::remove_all(old.path(), ec);
        if (!zip.select(name) || zip.current_size() > max_entry_size) {
            out.error = bad;
            return out;
        }
        const std::filesystem::path target = dir / name;
        {
            std::ofstream file(target, std::ios::binary | std::ios::trunc);
            if (!file) {
                out.error = bad;
                return out;
            }
            capped_file_buf_t buffer(file, max_entry_size);
            std::ostream capped(&buffer);
            const bool extracted = zip.extract(capped);
            zip.close_current();
            file.close();
            if (!extracted || buffer.over() || !file) {
                out.error = bad;
                return out;
            }
        }
        std::ifstream image(target, std::ios::binary);
        if (!image) {
            out.error = bad;
            return out;
        }
        if (accept(read_trailer(image, piece))) {
            out.path = target;
            out.name = from_utf8(name);
            out.size = std::filesystem::file_size(target, ec);
            return out;
        }
    }
    out.error = tr(L"Device doesn't support this FW Update!");
    return out;
}

} // namespace firmware_package

// ---- the helper ---------------------------------------------------------------------------

programming_helper_imp_t<dialog_firmware_update_t>::programming_helper_imp_t(dialog_firmware_update_t& host,
                                                                             std::shared_ptr<protocol_t> protocol)
    : programming_helper_link_t(std::move(protocol), details::steady_programming_clock()), host_(host)
{
}

const plant::plant_t& programming_helper_imp_t<dialog_firmware_update_t>::get_plant() const
{
    return host_.get_plant();
}

doc::document_t& programming_helper_imp_t<dialog_firmware_update_t>::get_document() const
{
    return host_.get_document();
}

void programming_helper_imp_t<dialog_firmware_update_t>::log_line(const std::wstring& text)
{
    host_.set_status(text);
}

void programming_helper_imp_t<dialog_firmware_update_t>::set_status(const std::wstring& text)
{
    host_.set_status(text);
}

void programming_helper_imp_t<dialog_firmware_update_t>::post_to_gui(std::function<void()> call)
{
    host_.post_to_gui(std::move(call));
}

void programming_helper_imp_t<dialog_firmware_update_t>::post_to_session(std::function<void()>)
{
}

details::programming_options_t programming_helper_imp_t<dialog_firmware_update_t>::get_link_settings() const
{
    return details::programming_options_t{0, 1, 1, 1, 0};
}

// ---- the dialog ---------------------------------------------------------------------------

dialog_firmware_update_t::dialog_firmware_update_t(doc::document_t& document, gui::widget_factory_t* parent,
                                                   boost::shared_ptr<plant::node_named_t> node, details::vertex_t vertex,
                                                   std::istream& image, std::wstring file_name)
    : gui::dialog_thread_t(parent, &document), document_(&document), image_(&image), file_name_(std::move(file_name)),
      frame_(128), node_(std::move(node)), vertex_(vertex)
{
    const auto size = vfs::get_stream_size(image);
    image_size_ = size > 0 ? static_cast<std::uint32_t>(size) : 0;
    reply_delay_ = opt::fw_delay.get();
    block_size_ = firmware_block_size();
}

dialog_firmware_update_t::~dialog_firmware_update_t()
{
    cancelled_.store(true);
    stop_worker();
    end_worker();
    tick_.cancel_timer();
    drop_links();
    folder_.remove();
}

const plant::plant_t& dialog_firmware_update_t::get_plant() const
{
    return document_->plant_;
}

std::wstring dialog_firmware_update_t::node_name() const
{
    return node_ ? node_->get_name() : tr(L"Unknown");
}

std::wstring dialog_firmware_update_t::type_key() const
{
    if (!node_)
        return std::wstring();
    auto* type = node_->get_device_type_info();
    return type ? type->get_type_key() : std::wstring();
}

std::uint32_t dialog_firmware_update_t::node_identifier() const
{
    std::uint32_t id = 0;
    if (node_)
        details::parse_identifier(node_->get_identifier(), id);
    return id;
}

std::wstring dialog_firmware_update_t::shorten_path(const std::wstring& path, std::size_t limit)
{
    if (path.size() < limit)
        return path;
    auto is_separator = [](wchar_t c) { return c == L':' || c == L'\\' || c == L'/'; };
    // Elements as [begin, end) ranges.
    std::vector<std::pair<std::size_t, std::size_t>> elements;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || is_separator(path[i])) {
            elements.emplace_back(begin, i);
            begin = i + 1;
        }
    if (elements.size() < 2)
        return path;
    // head = path[0, head_end), tail = path[tail_begin, end); the last element first, then
    // alternately from the start and the end, while head and tail stay below the limit.
    std::size_t front = 0; // elements taken from the start
    std::size_t back = 0;  // elements taken from the end
    std::size_t head_end = 0;
    std::size_t tail_begin = path.size();
    bool from_end = true;
    while (front + back < elements.size()) {
        if (front + back > 0 && head_end + (path.size() - tail_begin) >= limit)
            break;
        if (from_end) {
            const std::size_t first = elements[elements.size() - 1 - back].first;
            tail_begin = first == 0 ? 0 : first - 1;
            ++back;
        } else {
            head_end = std::min(elements[front].second + 1, path.size());
            ++front;
        }
        from_end = !from_end;
    }
    if (front + back >= elements.size() || head_end >= tail_begin)
        return path;
    return path.substr(0, head_end) + L"..." + path.substr(tail_begin);
}

void dialog_firmware_update_t::start(gui::container_t& container, void*)
{
    factory_ = &container.factory();
    create_content(container);
}

void dialog_firmware_update_t::create_content(gui::container_t& c)
{
    title_.caption = tr(L"Firmware update of") + L" " + node_name();
    status_label_.caption = L"    " + tr(L"File:") + L" " + shorten_path(file_name_, 28);
    {
        std::lock_guard lock(status_mutex_);
        status_ = status_label_.caption;
    }
    start_button_.caption = tr(L"Start");
    cancel_button_.caption = tr(L"Cancel");
    c << gui::size(288, 12) << title_ << gui::newline;
    c << gui::size(288, 52) << status_label_ << gui::newline;
    if (gauge_ == nullptr)
        gauge_ = c.factory().make_progress();
    c << gui::size(288, 26) << gauge_ << gui::newline;
    c << gui::size(78, 28) << start_button_ << gui::mode(2) << cancel_button_ << gui::newline;
    container_ = &c;
    gauge_->show(false);
    start_button_->set_callback([this] { warning_ ? on_proceed() : on_start(); });
    cancel_button_->set_callback([this] { on_cancel(); });
}

std::wstring dialog_firmware_update_t::status_text() const
{
    std::lock_guard lock(status_mutex_);
    return status_;
}

int dialog_firmware_update_t::retry_budget() const
{
    std::lock_guard lock(mutex_);
    return retry_budget_;
}

std::filesystem::path dialog_firmware_update_t::package_folder() const
{
    return folder_.path();
}

void dialog_firmware_update_t::set_status(const std::wstring& text)
{
    {
        std::lock_guard lock(status_mutex_);
        if (finished_.load())
            return;
        status_ = text;
    }
    post_to_gui([this, text] {
        if (status_label_.widget && !finished_.load())
            status_label_->set_text(text);
    });
}

void dialog_firmware_update_t::finish(const std::wstring& text)
{
    bool expected = false;
    if (!finished_.compare_exchange_strong(expected, true))
        return;
    std::wstring shown = text;
    if (text.empty()) {
        shown = tr(L"Update completed!");
        if (direct_.load())
            shown += L"\n" + tr(L"Unplug the USB cable.");
    } else if (incomplete_.load()) {
        shown += L"\n" + incomplete_firmware_text();
    }
    {
        std::lock_guard lock(status_mutex_);
        status_ = shown;
    }
    post_to_gui([this, shown] { on_finished(shown); });
}

void dialog_firmware_update_t::show_transfer_widgets(bool transferring)
{
    const auto start_rect = start_button_.widget ? start_button_->get_rect() : geo::rect_t<int>();
    if (gauge_ != nullptr)
        gauge_->show(transferring);
    if (start_button_.widget)
        start_button_->show(!transferring);
    // The layout places visible widgets only: the gauge gets its row now.
    gui::relayout_container(container_);
    if (transferring && start_button_.widget && cancel_button_.widget) {
        auto b = cancel_button_->get_rect();
        b.x = (start_rect.x + b.x) / 2;
        cancel_button_->set_rect(b);
    }
}

void dialog_firmware_update_t::on_finished(const std::wstring& text)
{
    if (status_label_.widget)
        status_label_->set_text(text);
    folder_.remove();
    tick_.cancel_timer();
    if (cancel_button_.widget)
        cancel_button_->set_text(tr(L"Close"));
    if (start_button_.widget)
        start_button_->show(false);
    if (gauge_ != nullptr)
        gauge_->show(false);
    drop_links();
}

void dialog_firmware_update_t::drop_links()
{
    std::shared_ptr<protocol_t> transfer;
    std::shared_ptr<protocol_t> service;
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(mutex_);
        transfer = std::move(transfer_);
        service = std::move(service_);
        connection = std::move(connection_);
        transferring_ = false;
    }
    // Returns once a reply being handled has left its handler (not from the reader itself).
    for (auto* stack : {&transfer, &service})
        if (*stack) {
            (*stack)->set_upper(std::unique_ptr<channel_t>());
            join_protocol_threads(*stack);
        }
    if (connection)
        join_protocol_threads(connection);
}

void dialog_firmware_update_t::sleep(int ms)
{
    if (ms <= 0)
        return;
    if (sleeper_) {
        sleeper_(ms);
        return;
    }
    // In short steps, so that Cancel or the dialog's end does not wait out a 10-s pause.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end && !cancelled_.load();
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(50), end - now));
}

std::shared_ptr<protocol_t> dialog_firmware_update_t::transfer() const
{
    std::lock_guard lock(mutex_);
    return transfer_;
}

void dialog_firmware_update_t::set_transfer(std::shared_ptr<protocol_t> stack,
                                            void (dialog_firmware_update_t::*handler)(const packet_t&))
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_.load() || finished_.load())
            return;
        transfer_ = stack;
        transferring_ = handler == &dialog_firmware_update_t::on_reply;
    }
    stack->set_upper(new details::channel_mem_fun_t<dialog_firmware_update_t>(this, handler));
}

void dialog_firmware_update_t::send_transfer(const packet_t& packet)
{
    auto stack = transfer();
    if (!stack)
        return;
    try {
        stack->send(packet);
    } catch (const std::exception& e) {
        finish(from_utf8(e.what()));
    }
}

// ---- Start and the routes ------------------------------------------------------------------

void dialog_firmware_update_t::on_start()
{
    show_transfer_widgets(true);
    {
        std::lock_guard lock(mutex_);
        checksum_ = 0;
    }
    try {
        if (!node_) {
            auto stack = make_device_protocol(cfg::get_config()->port);
            set_transfer(stack, &dialog_firmware_update_t::on_version_reply);
            stack->send(version_request());
            set_status(tr(L"Device contacted, getting version."));
        } else {
            std::shared_ptr<protocol_t> connection;
            try {
                connection = document_->connect(vertex_);
            } catch (const std::exception& e) {
                msg_box_t(mb_ok_e) << cannot_connect_text(device_label(node_.get()), open_failure_cause(e));
                return;
            }
            if (!connection) {
                msg_box_t(mb_ok_e) << cannot_connect_text(device_label(node_.get()), no_link_cause());
                return;
            }
            {
                std::lock_guard lock(mutex_);
                connection_ = connection;
            }
            auto* type = node_->get_device_type_info();
            const doc::system_kind_t kind = type ? type->get_system_kind() : doc::system_kind_t();
            std::shared_ptr<protocol_t> service;
            if (kind.test(doc::kind_plim_e) || kind.test(doc::kind_modular_item_e)) {
                const bool plim = kind.test(doc::kind_plim_e);
                service = make_service_protocol(
                    make_chainer(make_selector(wire::selector_service), connection),
                    [this, plim](std::shared_ptr<protocol_t> stack, std::uint32_t address) {
                        if (plim)
                            on_plim_service(std::move(stack), address);
                        else
                            on_module_service(std::move(stack), address);
                    });
            } else if (kind.test(doc::kind_tarn_e)) {
                service = make_service_protocol(connection, [this](std::uint32_t address) { on_tarn_service(address); });
            }
            std::lock_guard lock(mutex_);
            service_ = service;
        }
    } catch (const std::exception& e) {
        msg_box_t(mb_ok_e) << from_utf8(e.what());
        return;
    }
    if (!manual_tick_ && factory_ != nullptr)
        tick_.start_timer(*factory_, [this] { on_tick(); }, tick_ms);
}

void dialog_firmware_update_t::on_plim_service(std::shared_ptr<protocol_t> stack, std::uint32_t address)
{
    set_status(tr(L"Connection to plant done, starting update..."));
    service_address_.store(address);
    const std::uint32_t id = node_identifier();
    direct_.store(id == address);
    if (type_key() == L"pozz-zefra" && id != address) {
        finish(tr(L"You have to connect to") + L" " + node_name() + L" " + tr(L"to upgrade it."));
        return;
    }
    auto mac = details::make_macplim(std::move(stack), address);
    {
        std::lock_guard lock(mutex_);
        retry_budget_ = budget_full;
    }
    set_transfer(mac, &dialog_firmware_update_t::on_address_reply);
    packet_t query;
    query << u8_t(details::query_l3_addr_t::request_code) << le24_t(id) << le32_t(0);
    send_transfer(query);
}

void dialog_firmware_update_t::on_module_service(std::shared_ptr<protocol_t> stack, std::uint32_t address)
{
    set_status(tr(L"Connection to plant done, starting update..."));
    service_address_.store(address);
    direct_.store(false);
    {
        std::lock_guard lock(mutex_);
        retry_budget_ = budget_full;
    }
    const plant::plant_t& plant = document_->plant_;
    auto panel_vertex = plant::find_parent_node(plant, vertex_, plant::tree_categories());
    boost::shared_ptr<plant::vertex_data_t> data = panel_vertex ? plant.get_vertex_data(panel_vertex) : nullptr;
    auto* panel = dynamic_cast<plant::node_physical_t*>(data.get());
    auto* panel_type = panel ? panel->get_device_type_info() : nullptr;
    if (panel_type && panel_type->get_system_kind().test(doc::kind_tarn_e)) {
        std::shared_ptr<protocol_t> connection;
        {
            std::lock_guard lock(mutex_);
            connection = connection_;
        }
        auto autotest = std::make_shared<details::protocol_autotest_t>();
        connect(make_chainer(autotest, make_chainer(make_selector(5), connection)));
        return;
    }
    std::uint32_t target = address;
    if (panel != nullptr)
        details::parse_identifier(panel->get_identifier(), target);
    auto mac = details::make_macplim(std::move(stack), address);
    set_transfer(mac, &dialog_firmware_update_t::on_address_reply);
    packet_t query;
    query << u8_t(details::query_l3_addr_t::request_code) << le24_t(target) << le32_t(0);
    send_transfer(query);
}

void dialog_firmware_update_t::on_address_reply(const packet_t& packet)
{
    // 32-bit value, kind, 24-bit address, 32-bit value.
    if (packet.size() < 12 || packet[4] != details::query_l3_addr_t::answer_kind)
        return;
    // The layer-3 address is the reply's last value; the Plim programming layer is bound to
    // the device that identified itself on the link, as the other layer-3 exchanges do.
    const std::uint32_t value = packet[8] | (packet[9] << 8) | (packet[10] << 16) | (std::uint32_t(packet[11]) << 24);
    const std::uint32_t address = service_address_.load();
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(mutex_);
        connection = connection_;
    }
    if (!connection)
        return;
    const std::uint32_t word = plant::addresses::make_protocol_address(document_, address, value);
    auto plim = std::make_shared<details::protocol_plim_t>(*document_, address, word);
    auto stack = make_application_programming_protocol(
        make_chainer(plim, make_chainer(make_selector(wire::selector_plim), connection)), 0);
    connect(stack);
}

void dialog_firmware_update_t::connect(std::shared_ptr<protocol_t> stack)
{
    const std::wstring key = type_key();
    if (key == L"pozz-zefra") {
        post_to_worker([this, stack] { send_boot_request(stack); });
        return;
    }
    std::uint32_t code = 0;
    if (firmware_module_code(key, code))
        stack = make_chainer(std::make_shared<details::protocol_modularbus_t>(code), stack);
    if (key == L"block_plim") {
        set_transfer(stack, &dialog_firmware_update_t::on_version_reply);
        send_transfer(version_request());
        set_status(tr(L"Device contacted, getting version."));
    } else {
        set_transfer(stack, &dialog_firmware_update_t::on_reply);
        send_start();
    }
    std::lock_guard lock(mutex_);
    retry_budget_ = budget_full;
}

void dialog_firmware_update_t::send_boot_request(std::shared_ptr<protocol_t> stack)
{
    packet_t boot;
    boot << le16_t(15) << le32_t(0);
    try {
        incomplete_.store(true);
        stack->send(boot);
    } catch (const std::exception& e) {
        finish(from_utf8(e.what()));
        return;
    }
    sleep(boot_wait_ms);
    post_to_worker([this] { wait_for_restart(); });
    std::lock_guard lock(mutex_);
    retry_budget_ = budget_full;
}

void dialog_firmware_update_t::wait_for_restart()
{
    drop_links();
    post_to_worker([this] { reconnect(); });
    set_status(tr(L"Waiting for device restart..."));
}

void dialog_firmware_update_t::reconnect()
{
    sleep(reconnect_wait_ms);
    if (cancelled_.load() || finished_.load())
        return;
    set_status(tr(L"Connecting again for firmware update..."));
    try {
        auto stack = make_device_protocol(cfg::get_config()->port);
        set_transfer(stack, &dialog_firmware_update_t::on_reply);
        send_start();
    } catch (const std::exception& e) {
        finish(from_utf8(e.what()));
    }
}

// ---- Tarn route ----------------------------------------------------------------------------

void dialog_firmware_update_t::on_tarn_service(std::uint32_t address)
{
    if (node_identifier() != address) {
        finish(tr(L"You have to connect to the device\nyou are upgrading"));
        return;
    }
    if (doc::type_has(type_key(), doc::capability_e::version_before_update)) {
        std::shared_ptr<protocol_t> service;
        {
            std::lock_guard lock(mutex_);
            service = service_;
        }
        // The handler may run before make_service_protocol has returned: wait for the layer.
        for (int i = 0; !service && i < 200 && !cancelled_.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard lock(mutex_);
            service = service_;
        }
        if (!service)
            return;
        service->set_upper(new details::channel_mem_fun_t<dialog_firmware_update_t>(
            this, &dialog_firmware_update_t::on_tarn_version_reply));
        packet_t request;
        request << u8_t(tarn_version_request);
        try {
            service->send(request);
        } catch (const std::exception& e) {
            finish(from_utf8(e.what()));
        }
        return;
    }
    post_to_worker([this] { run_tarn_transfer(true); });
}

void dialog_firmware_update_t::on_tarn_version_reply(const packet_t& packet)
{
    if (packet.size() < 2 || packet[1] != tarn_version_reply)
        return;
    std::string text;
    for (std::uint32_t i = 2; i < packet.size() && packet[i] != 0; ++i)
        text.push_back(static_cast<char>(packet[i]));
    // A text too short for its fields is ignored like a reply without the 6.
    if (text.size() < 15)
        return;
    auto number = [&](std::size_t at, std::size_t n) {
        unsigned v = 0;
        for (std::size_t i = at; i < at + n; ++i)
            v = v * 10 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0' : 0);
        return v;
    };
    const unsigned major = number(0, 1);
    const unsigned minor = number(2, 2);
    const unsigned build = number(5, 3);
    const unsigned hw_major = number(11, 1);
    if (doc::type_has(type_key(), doc::capability_e::phone_book_update_warning)) {
        if (major != 0 && (minor > 6 || (minor == 6 && build != 0)))
            post_to_worker([this] { run_tarn_transfer(false); });
        else
            show_warning(tr(L"WARNING: Save this project before proceeding with the Firmware upgrade. The Phone "
                                   L"book on the KLDDY will be erased"));
        return;
    }
    post_to_worker([this, hw_major] {
        select_package([hw_major](const firmware_package::trailer_t& t) { return firmware_package::accept_tarn(t, hw_major); },
                       true);
    });
}

void dialog_firmware_update_t::show_warning(const std::wstring& text)
{
    set_status(text);
    post_to_gui([this] {
        tick_.cancel_timer();
        warning_ = true;
        if (start_button_.widget)
            start_button_->set_text(tr(L"Proceed"));
        if (cancel_button_.widget)
            cancel_button_->set_text(tr(L"Cancel"));
        show_transfer_widgets(false);
    });
}

void dialog_firmware_update_t::on_proceed()
{
    warning_ = false;
    set_status(std::wstring());
    show_transfer_widgets(true);
    {
        std::lock_guard lock(mutex_);
        retry_budget_ = budget_full;
    }
    // The tick runs again, so a device that stops answering still ends the update.
    if (!manual_tick_ && factory_ != nullptr)
        tick_.start_timer(*factory_, [this] { on_tick(); }, tick_ms);
    post_to_worker([this] { run_tarn_transfer(true); });
}

void dialog_firmware_update_t::run_tarn_transfer(bool open_device)
{
    if (cancelled_.load() || finished_.load())
        return;
    std::shared_ptr<protocol_t> connection;
    {
        std::lock_guard lock(mutex_);
        retry_budget_ = budget_full;
        connection = connection_;
    }
    try {
        if (!connection) {
            finish(cannot_connect_text(device_label(node_.get()), no_link_cause()));
            return;
        }
        auto tarn = std::make_shared<details::protocol_tarn_t>();
        programming_helper_imp_t<dialog_firmware_update_t> helper(*this, make_chainer(tarn, connection));
        if (open_device)
            tarn_open_device(helper, node_identifier(), tarn_open_timeout_ms, tarn_open_options_t{});
        sleep(tarn_settle_ms);
        packet_t broadcast;
        broadcast << u8_t(0xFF) << u8_t(0) << u8_t(0) << u8_t(127) << u8_t(27);
        incomplete_.store(true);
        helper.send(broadcast);
        (void)tarn_broadcast_destination;
    } catch (const std::exception& e) {
        finish(from_utf8(e.what()));
        return;
    }
    post_to_worker([this] { wait_for_restart(); });
}

// ---- packages and the version reply --------------------------------------------------------

void dialog_firmware_update_t::select_package(const std::function<bool(const firmware_package::trailer_t&)>& accept,
                                              bool tarn)
{
    firmware_package::selection_t chosen = firmware_package::select_entry(file_name_, folder_, block_size_, accept);
    if (!chosen.error.empty()) {
        finish(chosen.error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        extracted_.close();
        extracted_.clear();
        extracted_.open(chosen.path, std::ios::binary);
        if (!extracted_) {
            image_size_ = 0;
        } else {
            image_ = &extracted_;
            image_size_ = static_cast<std::uint32_t>(chosen.size);
        }
        file_name_ = chosen.name;
    }
    if (tarn) {
        post_to_worker([this] { run_tarn_transfer(true); });
        return;
    }
    auto stack = transfer();
    if (!stack)
        return;
    set_transfer(stack, &dialog_firmware_update_t::on_reply);
    send_start();
}

void dialog_firmware_update_t::on_version_reply(const packet_t& packet)
{
    sleep(reply_delay_);
    if (!transfer() || cancelled_.load())
        return;
    // code (16), one byte, hardware id, 16-bit value, hardware revision, two bytes.
    if (packet.size() < 7 || (packet[0] | (packet[1] << 8)) != version_record_code)
        return;
    const unsigned h = packet[3];
    const unsigned r = packet[6];
    std::uint32_t size = 0;
    {
        std::lock_guard lock(mutex_);
        size = image_size_;
    }
    if (size != 0) {
        if (vfs::get_extension(file_name_) == L"zip") {
            const bool plim_block = node_ != nullptr;
            auto stack = transfer();
            // The transfer stays on this reader; extraction runs here as the routes expect.
            select_package(
                [plim_block, h, r](const firmware_package::trailer_t& t) {
                    return plim_block ? firmware_package::accept_plim_block(t, h, r) : firmware_package::accept_direct(t, h);
                },
                false);
            return;
        }
        firmware_package::trailer_t trailer;
        {
            std::lock_guard lock(mutex_);
            trailer = firmware_package::read_trailer(*image_, block_size_);
        }
        if (firmware_package::refuse_single_image(trailer, h)) {
            finish(tr(L"Device doesn't support this FW Update!"));
            return;
        }
        auto stack = transfer();
        if (!stack)
            return;
        set_transfer(stack, &dialog_firmware_update_t::on_reply);
    }
    send_start();
}

// ---- block transfer ------------------------------------------------------------------------

packet_t dialog_firmware_update_t::make_start_locked()
{
    bytes_sent_ = 0;
    checksum_ = 0;
    image_->clear();
    image_->seekg(0);
    packet_t start;
    start << le16_t(19) << u8_t(4) << le32_t(image_size_);
    return start;
}

void dialog_firmware_update_t::send_start()
{
    packet_t start;
    {
        std::lock_guard lock(mutex_);
        if (image_size_ == 0) {
            start.clear();
        } else {
            start = make_start_locked();
        }
    }
    if (start.empty()) {
        finish(tr(L"Size = 0!"));
        return;
    }
    send_transfer(start);
}

void dialog_firmware_update_t::read_next_block_locked()
{
    const std::uint32_t n = std::min(block_size_, image_size_ - bytes_sent_);
    std::array<std::uint8_t, 128> data{};
    image_->read(reinterpret_cast<char*>(data.data()), n);
    checksum_ = static_cast<std::uint32_t>(::adler32(checksum_, data.data(), n));
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        sum += data[i];
    frame_.clear();
    frame_.renew();
    frame_ << le16_t(20) << u8_t((n + 5) & 0xFF) << le32_t(bytes_sent_) << u8_t(sum & 0xFF);
    frame_.append_bytes(data.data(), n);
    bytes_sent_ += n;
}

bool dialog_firmware_update_t::read_reply(const packet_t& packet, reply_t& reply)
{
    if (packet.size() < 4)
        return false;
    reply.code = static_cast<std::uint16_t>(packet[0] | (packet[1] << 8));
    reply.status = packet[3];
    return true;
}

void dialog_firmware_update_t::on_reply(const packet_t& packet)
{
    sleep(reply_delay_);
    reply_t reply;
    if (!read_reply(packet, reply) || cancelled_.load() || finished_.load())
        return;
    std::uint32_t size = 0;
    {
        std::lock_guard lock(mutex_);
        size = image_size_;
    }
    if (size != 0)
        on_block_reply(reply);
    else
        on_final_reply(reply);
}

bool dialog_firmware_update_t::end_on_error_code(const reply_t& reply)
{
    if (reply.code == reply_code::unrecognized)
        finish(tr(L"Unsupported modular bus command!"));
    else if (reply.code == reply_code::error)
        finish(tr(L"Device returned an error!"));
    else
        return false;
    return true;
}

void dialog_firmware_update_t::on_block_reply(const reply_t& reply)
{
    if (end_on_error_code(reply) || reply.code != reply_code::status)
        return;
    packet_t out;
    std::uint32_t remaining = 0;
    bool progress = false;
    {
        std::lock_guard lock(mutex_);
        if (reply.status == 0) {
            if (bytes_sent_ == 0) {
                out.clear();
            } else {
                out = frame_;
            }
        } else if (bytes_sent_ < image_size_) {
            retry_budget_ = budget_full;
            read_next_block_locked();
            remaining = image_size_ - bytes_sent_;
            progress = true;
            out = frame_;
        } else {
            frame_.clear();
            frame_.renew();
            frame_ << le16_t(21) << u8_t(4) << le32_t(checksum_);
            image_size_ = 0;
            out = frame_;
        }
    }
    if (reply.status == 0 && out.empty()) {
        finish(tr(L"Image too large!"));
        return;
    }
    if (progress) {
        incomplete_.store(true);
        post_to_gui([this, remaining] {
            if (gauge_ != nullptr && !finished_.load())
                gauge_->set_value(static_cast<int>(remaining), tr(L"Downloading"), status_label_.widget);
        });
    }
    send_transfer(out);
}

void dialog_firmware_update_t::on_final_reply(const reply_t& reply)
{
    // An error code after the end command is an error whatever its status byte says.
    if (end_on_error_code(reply))
        return;
    if (reply.status == 0) {
        finish(tr(L"Upload failed!"));
        return;
    }
    try {
        packet_t restart;
        restart << le16_t(23) << u8_t(0);
        auto stack = transfer();
        if (stack) {
            stack->send(restart);
            // Later replies are dropped (this handler's channel goes when it returns).
            stack->set_upper(std::unique_ptr<channel_t>());
        }
        // No wait after the restart command for the panels that restart by themselves.
        if (!doc::type_has(type_key(), doc::capability_e::restarts_by_itself))
            sleep(restart_wait_ms);
    } catch (const std::exception&) {
    }
    incomplete_.store(false);
    finish(std::wstring());
}

void dialog_firmware_update_t::on_tick()
{
    packet_t resend;
    {
        std::lock_guard lock(mutex_);
        if (finished_.load())
            return;
        --retry_budget_;
        if (retry_budget_ > 0 && !frame_.empty() && transfer_ && transferring_ && image_size_ != 0 &&
            retry_budget_ % 5 == 0)
            resend = frame_;
    }
    if (retry_budget() <= 0) {
        finish(tr(L"Connection timed out"));
        return;
    }
    if (!resend.empty()) {
        debug_line_t line;
        line.put_ascii("Firmware update resend!");
        send_transfer(resend);
    }
}

void dialog_firmware_update_t::on_cancel()
{
    cancelled_.store(true);
    tick_.cancel_timer();
    if (start_button_.widget && !finished_.load())
        start_button_->set_text(tr(L"Canceling..."));
    post_to_gui([this] {
        drop_links();
        folder_.remove();
        end(0);
    });
}

// ---- the command ---------------------------------------------------------------------------

void update_firmware_of_node(doc::document_t& document, std::uint32_t vertex_id)
{
    boost::shared_ptr<plant::node_named_t> node;
    details::vertex_t vertex = nullptr;
    const firmware_tag_t* tag = nullptr;
    std::wstring key;
    std::wstring display_name;
    if (vertex_id != 0) {
        vertex = document.plant_.find_vertex(vertex_id);
        if (vertex != nullptr)
            node = boost::dynamic_pointer_cast<plant::node_named_t>(document.plant_.get_vertex_data(vertex));
        doc::device_type_info_t* type = node ? node->get_device_type_info() : nullptr;
        if (type != nullptr) {
            key = type->get_type_key();
            display_name = type->get_display_name();
            tag = find_firmware_tag(firmware_device_code(type->get_product_code(), vertex_id));
        }
        if (tag == nullptr) {
            msg_box_t(mb_ok_e) << tr(L"The selected object cannot be updated in this way.");
            return;
        }
    }
    const bool capsa = static_cast<bool>(firmware_capsa_sender());
    const std::wstring filter = make_firmware_filter(tag, key, capsa);
    const std::wstring path = vfs::choose_file(true, filter, tag ? firmware_file_pattern(*tag, key) : std::wstring());
    if (path.empty())
        return;
    if (tag != nullptr && !follows_firmware_name_rule(path, tag->tag)) {
        msg_box_t question(mb_yes_no_e | mb_yes_no_default_no_e);
        question << tr(L"The selected file does not follow the rules for") << L" " << display_name << L"\n"
                 << tr(L"Do you want to continue anyway?");
        if (question.show() != mb_result_yes_e)
            return;
    }
    const firmware_route_e route = firmware_route(path, node != nullptr, capsa);
    if (route == firmware_route_e::capsa) {
        firmware_capsa_sender()(document, vertex_id, path);
        return;
    }
    if (route == firmware_route_e::unrecognized) {
        msg_box_t(mb_ok_e) << tr(L"Unrecognized file.");
        return;
    }
    std::ifstream stream(std::filesystem::path(to_utf8(path)), std::ios::binary);
    if (!stream) {
        msg_box_t(mb_ok_e) << tr(L"Cannot open file") << L" " << path;
        return;
    }
    if (route == firmware_route_e::package) {
        vfs::zip_reader_t zip;
        if (!zip.open(to_utf8(path))) {
            msg_box_t(mb_ok_e) << tr(L"Cannot open file") << L" " << path;
            return;
        }
    } else if (static_cast<std::uint64_t>(std::max<std::int64_t>(vfs::get_stream_size(stream), 0)) > max_firmware_image) {
        msg_box_t(mb_ok_e) << tr(L"Image too large!");
        return;
    }
    dialog_firmware_update_t dialog(document, gui::dialog_parent(), node, vertex, stream, path);
    const int result = dialog.show_modal();
    if (result == 0 && !dialog.is_finished() && dialog.left_incomplete())
        msg_box_t(mb_ok_e) << tr(L"Firmware update canceled.") << L"\n" << incomplete_firmware_text();
}

} // namespace net

#include "link/replay_transport.hpp"

#include "base/text.hpp"
#include "core/input_file.hpp"
#include "link/framing.hpp"

#include <cctype>
#include <fstream>
#include <istream>
#include <sstream>

namespace net {
namespace {

using kind_e = replay_record_t::kind_e;

bool is_device(kind_e kind)
{
    return kind != kind_e::program_packet;
}

std::string hex_of(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text.empty() ? "(nothing)" : text;
}

// The word in quotes, cut to 16 characters.
std::string quote_word(const std::string& word)
{
    std::string text(1, '"');
    text.append(word, 0, 16).push_back('"');
    return text;
}

class line_error_t {
public:
    line_error_t(const std::string& source, unsigned line) : prefix_(source + ", line " + std::to_string(line) + ": ") {}
    [[noreturn]] void fail(const std::string& what) const { throw link_error_t(prefix_ + what); }

private:
    std::string prefix_;
};

replay_record_t parse_record(const std::string& text, unsigned line, const line_error_t& error)
{
    std::istringstream words(text);
    std::string word;
    words >> word;
    replay_record_t record;
    record.line = line;
    if (word == "<")
        record.kind = kind_e::device_packet;
    else if (word == "<=")
        record.kind = kind_e::device_bytes;
    else if (word == ">")
        record.kind = kind_e::program_packet;
    else
        error.fail("a line starts with \"<\", \"<=\" or \">\", not " + quote_word(word));
    bool pause_seen = false;
    while (words >> word) {
        if (pause_seen)
            error.fail("nothing may follow the pause");
        if (word[0] == '@') {
            if (record.kind == kind_e::program_packet)
                error.fail("a pause belongs to a device line");
            const std::string digits = word.substr(1);
            if (digits.empty() || digits.size() > 5
                || digits.find_first_not_of("0123456789") != std::string::npos)
                error.fail("the pause " + quote_word(word) + " is not a number of milliseconds");
            const std::chrono::milliseconds pause(std::stoul(digits));
            if (pause > replay_script_t::max_pause)
                error.fail("a pause is at most " + std::to_string(replay_script_t::max_pause.count()) + " ms");
            record.pause = pause;
            pause_seen = true;
            continue;
        }
        if (word.size() % 2 != 0)
            error.fail(quote_word(word) + " is not whole bytes (two hexadecimal digits each)");
        for (std::size_t i = 0; i < word.size(); i += 2) {
            const int high = hex_digit_value(static_cast<unsigned char>(word[i]));
            const int low = hex_digit_value(static_cast<unsigned char>(word[i + 1]));
            if (high < 0 || low < 0)
                error.fail(quote_word(word) + " is not hexadecimal");
            if (record.bytes.size() == replay_script_t::max_record_bytes)
                error.fail("a record holds at most " + std::to_string(replay_script_t::max_record_bytes) + " bytes");
            record.bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        }
    }
    if (record.kind == kind_e::device_bytes && record.bytes.empty())
        error.fail("a \"<=\" line needs bytes");
    return record;
}

} // namespace

replay_script_t replay_script_t::parse(std::istream& in, const std::string& source)
{
    replay_script_t script;
    std::string text;
    unsigned line = 0;
    std::uintmax_t total = 0;
    while (std::getline(in, text)) {
        ++line;
        total += text.size() + 1;
        const line_error_t error(source, line);
        if (total > max_file_size)
            error.fail("the file is larger than " + std::to_string(max_file_size >> 20) + " MiB");
        if (const auto hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (script.records.size() == max_records)
            error.fail("a file holds at most " + std::to_string(max_records) + " records");
        script.records.push_back(parse_record(text, line, error));
    }
    return script;
}

replay_script_t replay_script_t::load(const std::filesystem::path& path)
{
    const std::string name = path.string();
    stdext::input_file_t file(name, max_file_size);
    std::unique_ptr<std::istream> in = file.release_stream();
    if (!in)
        throw link_error_t(to_utf8(translate(L"Cannot read the replay file")) + " " + name + ": " + file.error());
    return parse(*in, name);
}

replay_transport_t::replay_transport_t(replay_script_t script, std::string name)
    : script_(std::move(script))
    , name_(std::move(name))
    , written_(std::make_unique<frame_decoder_t>([this](packet_t& payload) { sent_.push_back(payload); }))
{
}

replay_transport_t::~replay_transport_t() = default;

void replay_transport_t::write(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(mutex_);
    if (cancelled_ || closed_)
        throw link_cancelled_t(to_utf8(translate(L"The connection is closed.")) + " " + name_);
    sent_.clear();
    written_->feed(bytes, count);
    const auto& records = script_.records;
    for (const packet_t& packet : sent_) {
        while (expect_ < records.size() && records[expect_].kind != kind_e::program_packet)
            ++expect_;
        if (expect_ == records.size())
            break; // past the script: the device ignores it
        const replay_record_t& record = records[expect_];
        if (packet.size() != record.bytes.size()
            || !std::equal(record.bytes.begin(), record.bytes.end(), packet.begin())) {
            throw link_error_t(name_ + ", line " + std::to_string(record.line) + ": "
                               + to_utf8(translate(L"the program sent")) + " " + hex_of(packet.data(), packet.size())
                               + ", " + to_utf8(translate(L"the file expects")) + " "
                               + hex_of(record.bytes.data(), record.bytes.size()));
        }
        ++expect_;
    }
    changed_.notify_all();
}

bool replay_transport_t::prepare_locked()
{
    const auto& records = script_.records;
    if (!current_.empty())
        return true;
    while (play_ < records.size() && !is_device(records[play_].kind))
        ++play_;
    if (play_ == records.size())
        return false;
    // Every program line above it must have been sent.
    for (std::size_t i = expect_; i < play_; ++i)
        if (records[i].kind == kind_e::program_packet)
            return false;
    const replay_record_t& record = records[play_];
    if (record.kind == kind_e::device_packet) {
        packet_t frame;
        append_frame(frame, record.bytes.data(), record.bytes.size());
        current_.assign(frame.begin(), frame.end());
    } else {
        current_ = record.bytes;
    }
    taken_ = 0;
    due_ = clock_type::now() + record.pause;
    return true;
}

std::size_t replay_transport_t::read(packet_t& out, std::size_t max, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    const auto deadline = clock_type::now() + timeout;
    for (;;) {
        if (cancelled_ || closed_)
            throw link_cancelled_t(to_utf8(translate(L"The connection is closed.")) + " " + name_);
        const auto now = clock_type::now();
        if (prepare_locked() && now >= due_) {
            const std::size_t take = std::min(max, current_.size() - taken_);
            out.append_bytes(current_.data() + taken_, static_cast<std::uint32_t>(take));
            taken_ += take;
            if (taken_ == current_.size()) {
                current_.clear();
                ++play_;
            }
            return take;
        }
        if (now >= deadline)
            return 0;
        const auto until = current_.empty() ? deadline : std::min(deadline, due_);
        changed_.wait_until(lock, until);
    }
}

void replay_transport_t::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
}

void replay_transport_t::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

bool replay_transport_t::is_open() const
{
    std::lock_guard lock(mutex_);
    return !cancelled_ && !closed_;
}

std::string replay_transport_t::name() const
{
    return name_;
}

} // namespace net

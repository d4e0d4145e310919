#include "link/trace_text.hpp"

#include "base/text.hpp"
#include "core/safe_file.hpp"

#include <charconv>
#include <ctime>

namespace net {

const char* const trace_text_header = "#trace-log 1\ttime\tdirection\taddress\tselector\tbytes\tnote\tdecoded";

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

void append_escaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += text[i];
        }
    }
    return out;
}

std::string format_time(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time).time_since_epoch().count();
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    const int millis = static_cast<int>(ms - static_cast<long long>(seconds) * 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

std::optional<std::chrono::system_clock::time_point> parse_time(std::string_view text)
{
    std::tm tm{};
    int millis = 0;
    char tail = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &millis, &tail) != 8 ||
        tail != 'Z' || copy.size() != 24)
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t seconds = timegm(&tm);
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}

bool parse_bytes(std::string_view text, trace_record_t& record)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 2 > text.size())
            return false;
        if (text[i] == '*' && text[i + 1] == '*') {
            record.mark_secret(static_cast<std::uint32_t>(record.bytes.size()), 1);
            record.bytes.push_back(0);
        } else {
            const int hi = hex_digit_value(static_cast<unsigned char>(text[i])), lo = hex_digit_value(static_cast<unsigned char>(text[i + 1]));
            if (hi < 0 || lo < 0)
                return false;
            record.bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        }
        i += 2;
        if (i < text.size() && text[i++] != ' ')
            return false;
    }
    return true;
}

} // namespace

std::string format_trace_line(const trace_record_t& record, const trace_decode_options_t& options)
{
    std::string line = format_time(record.time);
    line += '\t';
    line += to_utf8(trace_direction_name(record.direction));
    line += '\t';
    for (int shift = 28; shift >= 0; shift -= 4)
        line += hex_digits[(record.address >> shift) & 0xF];
    line += '\t';
    line += record.selector ? std::to_string(*record.selector) : std::string("-");
    line += '\t';
    line += to_utf8(trace_hex(record));
    line += '\t';
    append_escaped(line, record.note);
    line += '\t';
    if (record.direction != trace_direction_t::note)
        append_escaped(line, to_utf8(decode_trace_record(record, options).text()));
    return line;
}

std::string format_trace_text(const std::vector<trace_record_t>& records, const trace_decode_options_t& options)
{
    std::string text = trace_text_header;
    text += '\n';
    for (const auto& record : records) {
        text += format_trace_line(record, options);
        text += '\n';
    }
    return text;
}

std::optional<trace_record_t> parse_trace_line(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return std::nullopt;
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() < 6)
        return std::nullopt;
    trace_record_t record;
    const auto time = parse_time(fields[0]);
    if (!time)
        return std::nullopt;
    record.time = *time;
    if (fields[1] == "sent")
        record.direction = trace_direction_t::sent;
    else if (fields[1] == "received")
        record.direction = trace_direction_t::received;
    else if (fields[1] == "note")
        record.direction = trace_direction_t::note;
    else
        return std::nullopt;
    const auto& a = fields[2];
    if (a.size() != 8 || std::from_chars(a.data(), a.data() + a.size(), record.address, 16).ptr != a.data() + 8)
        return std::nullopt;
    if (fields[3] != "-") {
        unsigned selector = 0;
        const auto& s = fields[3];
        const auto r = std::from_chars(s.data(), s.data() + s.size(), selector);
        if (s.empty() || r.ptr != s.data() + s.size() || selector > 255)
            return std::nullopt;
        record.selector = static_cast<std::uint8_t>(selector);
    }
    if (!parse_bytes(fields[4], record))
        return std::nullopt;
    record.note = unescape(fields[5]);
    mask_trace_secrets(record);
    return record;
}

std::vector<trace_record_t> parse_trace_text(std::string_view text, std::size_t* skipped)
{
    std::vector<trace_record_t> records;
    std::size_t bad = 0;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto line = text.substr(start, end - start);
        if (auto record = parse_trace_line(line))
            records.push_back(std::move(*record));
        else if (!line.empty() && line != "\r" && line.front() != '#')
            ++bad;
        start = end + 1;
    }
    if (skipped)
        *skipped = bad;
    return records;
}

void save_trace_file(const std::wstring& path, const std::vector<trace_record_t>& records,
                     const trace_decode_options_t& options)
{
    stdext::file_replacement_t file(to_utf8(path));
    const auto text = format_trace_text(records, options);
    file.write(text.data(), text.size());
    file.commit();
}

} // namespace net

#include "programming/device_clock.hpp"

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "programming/prog_pool_dialog.hpp"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <utility>

namespace net {

namespace {

local_time_source_t& clock_source()
{
    static local_time_source_t source;
    return source;
}

std::tm computer_local_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm out{};
    ::localtime_r(&now, &out);
    return out;
}

} // namespace

local_time_source_t set_local_time_source(local_time_source_t source)
{
    return std::exchange(clock_source(), std::move(source));
}

std::tm read_local_time()
{
    const auto& source = clock_source();
    return source ? source() : computer_local_time();
}

prog_value_t make_clock_value(const std::tm& time)
{
    const std::uint8_t bytes[7] = {
        static_cast<std::uint8_t>(time.tm_sec),  static_cast<std::uint8_t>(time.tm_min),
        static_cast<std::uint8_t>(time.tm_hour), static_cast<std::uint8_t>(time.tm_mday),
        static_cast<std::uint8_t>(time.tm_mon),  static_cast<std::uint8_t>(time.tm_year),
        static_cast<std::uint8_t>(time.tm_wday),
    };
    return prog_value_t(clock_value_id, bytes, sizeof bytes);
}

std::wstring clock_time_text(const std::tm& time)
{
    const std::string text = boost::posix_time::to_simple_string(boost::posix_time::ptime_from_tm(time));
    return std::wstring(text.begin(), text.end()); // ASCII: digits, month abbreviation, '-', ':'
}

void set_device_clock(doc::document_t& document, plant::vertex_handle_t vertex)
{
    int answer = mb_result_no_e;
    { // a box closed without an answer counts as No
        msg_box_t box(mb_yes_no_e | mb_yes_no_default_no_e);
        box << translate(L"This command will set the real time clock on the device.") << L"\n"
            << translate(L"Now is") << L" " << clock_time_text(read_local_time()) << L"\n"
            << translate(L"Do you want to continue?");
        answer = box.show();
    }
    if (answer != mb_result_yes_e)
        return;
    prog_pool_t pool;
    pool.push_back(make_clock_value(read_local_time()));
    send_prog_pool(document, vertex, pool, translate(L"Setting real time clock..."));
}

} // namespace net

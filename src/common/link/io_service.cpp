#include "link/io_service.hpp"

#include <boost/asio/executor_work_guard.hpp>

#include <mutex>
#include <optional>
#include <thread>

namespace net {
namespace {

class io_service_t {
public:
    io_service_t()
        : work_(boost::asio::make_work_guard(io_))
        , thread_([this] { io_.run(); })
    {
    }
    ~io_service_t() { shutdown(); }

    void shutdown()
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        work_.reset();
        io_.stop();
        thread_.join();
    }

    boost::asio::io_context io_;

private:
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::thread thread_;
    std::mutex mutex_;
};

io_service_t& service()
{
    static io_service_t instance;
    return instance;
}

} // namespace

boost::asio::io_context& get_io_service()
{
    return service().io_;
}

void shutdown_io_service()
{
    service().shutdown();
}

} // namespace net

#pragma once
// The process-wide asynchronous I/O service of the device link and the HTTP client.
//
// Built on first use; one thread of its own runs it until shut-down, so sockets can wait
// with time-outs while their callers block on the results.
#include <boost/asio/io_context.hpp>

namespace net {

boost::asio::io_context& get_io_service();

// Stops the service's thread and joins it; called once the program's links are closed
// (and at process exit). Work posted afterwards no longer runs.
void shutdown_io_service();

} // namespace net

#pragma once
// The plant-password services of a programming run. The run reaches them through these
// replaceable hooks, filled at start-up by the code that knows the password exchanges; an
// empty hook means the service is not available.
//
//   check: runs on the run's worker before any session opens, for the node whose plant
//          password must be verified first (the mode's password node, never a GSM panel).
//          It connects to that node, verifies the credentials and answers how the run goes
//          on; failures it reports itself through the host's add_message.
//   ask:   runs on the GUI thread when the plant password is needed (a welcome that did not
//          come, a refused login); true when the user entered a password (stored where the
//          check and the sessions read it), false when the prompt was cancelled.
#include "base/hook.hpp"
#include "programming/run_types.hpp"

#include <functional>

namespace net::details {

enum class password_check_e {
    passed_e,    // go on with the sessions
    failed_e,    // the check reported its failure; the run ends
    ask_again_e, // the password was refused: ask it again, then check again
};

struct password_check_request_t {
    doc::document_t* document = nullptr;
    vertex_t password_node = nullptr;
    programming_callbacks_t* host = nullptr;
    const programming_info_t* mode = nullptr;
    // Starts the welcome time-out of the run (the check's connection counts as a session).
    std::function<void()> start_welcome_timeout;
};

struct password_services_t {
    lz::hook_t<password_check_e(const password_check_request_t& request)> check;
    lz::hook_t<bool(doc::document_t& document, vertex_t node)> ask;
};

// The process-wide services (empty until installed).
password_services_t& password_services();

} // namespace net::details

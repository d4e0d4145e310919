// The script host: interprets one resource script for the program, in a process of its own.
//
// The program starts it with a socket on standard input and output, sends the start message
// (script text, command names, limits) and serves the commands the script calls. The host
// confines itself before it reads a byte of the script: first, while it has one thread, no
// new privileges, no capabilities and (started by root) an unprivileged user; then resource
// limits; then, once the interpreter has loaded what it needs, a system-call filter on every
// thread (no programs, processes, network or files). It evaluates the text form by form in a
// module that holds only plain data operations and the commands. Whatever a script does, it
// ends this process at worst; the program reports that as a script error.
//
// "--check-confinement" confines a process the same way and reports what it sees and what is
// refused; with "--test-fault NAME" ("unfiltered-thread", "open-file", "privileges-kept") it
// leaves that wall out, for tests that it reports the fault. For tests of each wall alone, "--test-without-filter" leaves the filter off and
// "--test-binding NAME" adds a binding of Guile's to the script's module; the program passes
// neither.
#include <gc/gc.h>
#include <libguile.h>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "confinement.hpp"
#include "firmware/script_channel.hpp"

namespace ch = resources::channel;

namespace {

// ---- the socket to the program ------------------------------------------------------------

constexpr int in_fd = 0;
constexpr int out_fd = 1;

[[noreturn]] void quit(int code) {
    ::_exit(code);
}

void write_all(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(out_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            quit(4); // the program has gone
        done += std::size_t(n);
    }
}

bool read_all(void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(in_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

std::string read_message() {
    unsigned char head[4];
    if (!read_all(head, 4))
        quit(4);
    const std::uint32_t length = ch::length_of(head);
    if (length > ch::max_message)
        quit(4);
    std::string body(length, '\0');
    if (!read_all(body.data(), length))
        quit(4);
    return body;
}

// ---- the budget -------------------------------------------------------------------------

std::uint64_t cpu_ms_now() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::uint64_t(t.tv_sec) * 1000 + std::uint64_t(t.tv_nsec) / 1000000;
}

struct run_t {
    ch::start_t start;
    std::uint64_t cpu_at_start = 0;
    std::atomic<std::uint32_t> others_ms{0};
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    SCM thread = SCM_BOOL_F;
    SCM port = SCM_BOOL_F;
    SCM module = SCM_BOOL_F;
    std::uint64_t position = 0;
    bool reading = false;
    ch::ending_e ending = ch::end_ok;
};
run_t run;

// What the test options take away from the confinement.
struct walls_t {
    bool filter = true;
    std::vector<std::string> extra_bindings;
};
walls_t walls;

std::uint32_t cpu_used() {
    return static_cast<std::uint32_t>(cpu_ms_now() - run.cpu_at_start);
}
bool budget_spent() {
    return std::uint64_t(cpu_used()) + run.others_ms.load() > run.start.budget_ms;
}

// ---- Guile objects ----------------------------------------------------------------------

SCM abort_to_prompt = SCM_BOOL_F;
SCM run_tag = SCM_BOOL_F;
SCM budget_check = SCM_BOOL_F;

// Ends the run: the run's prompt catches it, Scheme's catch cannot.
[[noreturn]] void end_run(ch::ending_e ending) {
    if (run.ending == ch::end_ok)
        run.ending = ending;
    scm_call_1(abort_to_prompt, run_tag);
    std::abort();
}

SCM port_offset(SCM port) {
    return scm_seek(port, scm_from_int(0), scm_from_int(SEEK_CUR));
}

// The plain data operations a resource script may use, besides its commands, and its own
// errors (error, catch, throw: the run's own endings abort past any catch). No macro
// definition or syntax objects, no modules, evaluation, environments, continuations, dynamic
// state, ports, files, time or processes.
const char* const allowed_bindings = R"(
 (((guile)
   else => _ ...
   and begin case cond define do if lambda let let* letrec letrec* or unless when
   quasiquote quote unquote unquote-splicing apply values call-with-values error catch throw
   boolean? eq? eqv? equal? not procedure? symbol? symbol->string string->symbol
   * + - / < <= = > >= 1+ 1- abs ceiling floor round truncate quotient remainder modulo
   gcd lcm max min expt sqrt exp log sin cos tan asin acos atan number? integer? rational?
   real? exact? inexact? exact->inexact inexact->exact even? odd? zero? positive? negative?
   number->string string->number ash logand logior lognot logxor
   char? char->integer integer->char char=? char<? char>? char<=? char>=? char-upcase
   char-downcase char-alphabetic? char-numeric? char-whitespace? char-upper-case?
   char-lower-case?
   string? string make-string string-length string-ref substring string-append string-copy
   string=? string<? string>? string<=? string>=? string-ci=? string->list list->string
   string-upcase string-downcase string-null? string-index string-join string-split
   string-pad string-pad-right
   list list? null? pair? length append reverse list-tail list-ref list-copy last-pair
   member memq memv assoc assq assv car cdr cons caar cadr cdar cddr caddr cdddr cadddr
   map for-each vector? vector make-vector vector-length vector-ref vector->list
   list->vector))
)";

// ---- the commands -----------------------------------------------------------------------

void* wait_for_reply(void* data) {
    auto* body = static_cast<std::string*>(data);
    *body = read_message();
    return nullptr;
}

// The most characters of a number's printed form that go to the program.
constexpr std::size_t max_number_text = 40;

// A command: its arguments go to the program, which runs it and replies.
SCM command_slot(std::size_t slot, SCM rest) {
    ch::command_t command;
    command.slot = static_cast<std::uint8_t>(slot);
    scm_dynwind_begin(scm_t_dynwind_flags(0));
    for (SCM list = rest; scm_is_pair(list) && command.arguments.size() < ch::max_arguments; list = scm_cdr(list)) {
        const SCM value = scm_car(list);
        ch::argument_t a;
        if (scm_is_signed_integer(value, std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max())) {
            a.kind = ch::integer_arg;
            a.integer = scm_to_int64(value);
        } else if (scm_is_string(value)) {
            std::size_t length = 0;
            char* bytes = scm_to_latin1_stringn(value, &length);
            scm_dynwind_free(bytes);
            a.kind = ch::string_arg;
            a.bytes.assign(bytes, length);
        } else if (scm_is_number(value)) {
            // Any other number goes as its printed form (the start of it), for the program to
            // name in its refusal.
            std::size_t length = 0;
            char* bytes = scm_to_latin1_stringn(scm_number_to_string(value, SCM_UNDEFINED), &length);
            scm_dynwind_free(bytes);
            a.kind = ch::number_arg;
            a.bytes.assign(bytes, std::min<std::size_t>(length, max_number_text));
            if (length > max_number_text)
                a.bytes += "...";
        } else {
            // Anything else goes as its printed form too (a list or vector only as its kind:
            // its elements could be many), for a command that wants a number to name it.
            const SCM shown = scm_is_pair(value)     ? scm_from_latin1_string("(...)")
                              : scm_is_vector(value) ? scm_from_latin1_string("#(...)")
                                                     : scm_object_to_string(value, SCM_UNDEFINED);
            std::size_t length = 0;
            char* bytes = scm_to_utf8_stringn(shown, &length);
            scm_dynwind_free(bytes);
            a.kind = ch::other_arg;
            a.bytes.assign(bytes, std::min<std::size_t>(length, max_number_text));
            if (length > max_number_text)
                a.bytes += "...";
        }
        command.arguments.push_back(std::move(a));
    }
    command.cpu_ms = cpu_used();
    write_all(ch::encode(command));
    std::string body;
    scm_without_guile(&wait_for_reply, &body);
    scm_dynwind_end();
    const auto reply = ch::decode_reply(body);
    if (!reply)
        quit(4);
    run.others_ms.store(reply->others_ms);
    if (reply->status == ch::reply_failed)
        end_run(ch::end_error);
    if (budget_spent())
        end_run(ch::end_limit);
    return reply->status == ch::reply_value ? scm_from_int32(reply->value) : SCM_EOL;
}

template <std::size_t N> SCM slot_function(SCM rest) {
    return command_slot(N, rest);
}
template <std::size_t... N> constexpr auto make_slots(std::index_sequence<N...>) {
    return std::array<scm_t_subr, sizeof...(N)>{reinterpret_cast<scm_t_subr>(&slot_function<N>)...};
}
const auto slots = make_slots(std::make_index_sequence<ch::max_commands>());

// ---- the evaluation ---------------------------------------------------------------------

SCM eval_loop() {
    for (;;) {
        run.reading = true;
        write_all(ch::encode_form(true, scm_to_uint64(port_offset(run.port))));
        const SCM form = scm_read(run.port);
        run.reading = false;
        if (scm_is_true(scm_eof_object_p(form)))
            break;
        run.position = scm_to_uint64(port_offset(run.port));
        write_all(ch::encode_form(false, run.position));
        scm_eval(form, run.module);
    }
    return SCM_UNSPECIFIED;
}

SCM allocation_limit_reached() {
    run.ending = ch::end_limit;
    return SCM_UNSPECIFIED;
}

SCM call_with_allocation_limit = SCM_BOOL_F;
SCM call_with_prompt = SCM_BOOL_F;

SCM limited_loop() {
    return scm_call_3(call_with_allocation_limit, scm_from_uint64(run.start.allocation_bytes),
                      scm_c_make_gsubr("resource-script", 0, 0, 0, reinterpret_cast<scm_t_subr>(&eval_loop)),
                      scm_c_make_gsubr("resource-script-allocation-limit", 0, 0, 0,
                                       reinterpret_cast<scm_t_subr>(&allocation_limit_reached)));
}

SCM run_ended(SCM) {
    return SCM_UNSPECIFIED;
}

SCM check_budget() {
    if (!run.ended.load() && budget_spent())
        end_run(ch::end_limit);
    return SCM_UNSPECIFIED;
}

SCM run_body(void*) {
    scm_call_3(call_with_prompt, run_tag,
               scm_c_make_gsubr("resource-script-run", 0, 0, 0, reinterpret_cast<scm_t_subr>(&limited_loop)),
               scm_c_make_gsubr("resource-script-ended", 0, 0, 1, reinterpret_cast<scm_t_subr>(&run_ended)));
    return SCM_UNSPECIFIED;
}

SCM run_handler(void*, SCM, SCM) {
    if (run.reading && scm_is_true(run.port))
        run.position = scm_to_uint64(port_offset(run.port));
    if (run.ending == ch::end_ok)
        run.ending = ch::end_error;
    return SCM_UNSPECIFIED;
}

// The watchdog: once the budget is spent it asks the interpreter to stop at its next safe
// point; an interpreter that does not get there (a long computation inside one primitive)
// ends with the process. It runs in Guile mode, and sleeps outside it.
void* nap(void*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return nullptr;
}

void* watchdog(void*) {
    std::uint64_t spent_since = 0;
    for (;;) {
        scm_without_guile(&nap, nullptr);
        if (run.ended.load() || !run.started.load() || !budget_spent())
            continue;
        const std::uint64_t now = cpu_ms_now();
        if (spent_since == 0) {
            spent_since = now;
            scm_system_async_mark_for_thread(budget_check, run.thread);
        } else if (now - spent_since > 2000) {
            quit(ch::exit_budget_spent);
        }
    }
    return nullptr;
}

// Everything the run needs is made here, before the filter closes the files.
void prepare_interpreter()
{
    abort_to_prompt = scm_permanent_object(scm_c_public_ref("guile", "abort-to-prompt"));
    run_tag = scm_permanent_object(scm_call_0(scm_c_public_ref("guile", "make-prompt-tag")));
    budget_check = scm_permanent_object(
        scm_c_make_gsubr("resource-script-budget", 0, 0, 0, reinterpret_cast<scm_t_subr>(&check_budget)));
    call_with_allocation_limit =
        scm_permanent_object(scm_c_public_ref("ice-9 sandbox", "call-with-allocation-limit"));
    call_with_prompt = scm_permanent_object(scm_c_public_ref("guile", "call-with-prompt"));
    const SCM bindings = scm_c_eval_string((std::string("'") + allowed_bindings).c_str());
    run.module = scm_permanent_object(scm_call_1(scm_c_public_ref("ice-9 sandbox", "make-sandbox-module"), bindings));
    for (std::size_t i = 0; i < run.start.commands.size() && i < ch::max_commands; ++i) {
        const char* name = run.start.commands[i].c_str();
        scm_c_module_define(run.module, name, scm_c_make_gsubr(name, 0, 0, 1, slots[i]));
    }
    for (const std::string& name : walls.extra_bindings)
        scm_c_module_define(run.module, name.c_str(), scm_c_public_ref("guile", name.c_str()));
    const std::string& text = run.start.text;
    const SCM bytes = scm_c_make_bytevector(text.size());
    if (!text.empty())
        std::memcpy(SCM_BYTEVECTOR_CONTENTS(bytes), text.data(), text.size());
    run.port = scm_permanent_object(scm_open_bytevector_input_port(bytes, SCM_UNDEFINED));
    scm_set_port_encoding_x(run.port, scm_from_latin1_string("ISO-8859-1"));
    // The reader's first use loads what it needs now, while files can still be opened.
    scm_call_1(scm_c_public_ref("guile", "read"), scm_open_input_string(scm_from_latin1_string("(a \"b\" #\\c 1.5)")));
    // And the printer's, for the values a command is shown.
    scm_object_to_string(scm_list_4(SCM_BOOL_T, SCM_MAKE_CHAR(0x3E8), scm_from_latin1_symbol("s"), abort_to_prompt),
                         SCM_UNDEFINED);
    run.thread = scm_current_thread();
    GC_gcollect();
}

void* host_main(void*)
{
    prepare_interpreter();
    if (walls.filter && !script_host::apply_filter())
        quit(5);
    std::thread([] { scm_with_guile(&watchdog, nullptr); }).detach();

    run.cpu_at_start = cpu_ms_now();
    run.started.store(true);
    scm_c_catch(SCM_BOOL_T, &run_body, nullptr, &run_handler, nullptr, nullptr, nullptr);
    run.ended.store(true);
    write_all(ch::encode(ch::end_t{run.ending, run.position, cpu_used()}));
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    ::close_range(3, ~0U, 0);
    bool check = false;
    script_host::fault_e fault = script_host::fault_e::none;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-confinement") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--test-without-filter") == 0)
            walls.filter = false;
        else if (std::strcmp(argv[i], "--test-binding") == 0 && i + 1 < argc)
            walls.extra_bindings.emplace_back(argv[++i]);
        else if (std::strcmp(argv[i], "--test-fault") == 0 && i + 1 < argc) {
            const std::string name = argv[++i];
            if (name == "unfiltered-thread")
                fault = script_host::fault_e::unfiltered_thread;
            else if (name == "open-file")
                fault = script_host::fault_e::open_file;
            else if (name == "privileges-kept")
                fault = script_host::fault_e::privileges_kept;
            else
                return 2;
        } else
            return 2;
    }
    ::setenv("GUILE_AUTO_COMPILE", "0", 1);
    if (check) {
        return script_host::check_confinement([](const std::function<void()>& body) {
            GC_set_max_heap_size(std::size_t(512) << 20);
            scm_with_guile(
                [](void* data) -> void* {
                    prepare_interpreter();
                    (*static_cast<const std::function<void()>*>(data))();
                    return nullptr;
                },
                const_cast<std::function<void()>*>(&body));
        },
                                              fault);
    }
    if (!script_host::drop_privileges())
        return 5;

    const auto start = ch::decode_start(read_message());
    if (!start)
        return 4;
    run.start = *start;
    run.others_ms.store(start->others_ms);

    script_host::limits_t limits;
    const std::uint32_t remaining = start->budget_ms > start->others_ms ? start->budget_ms - start->others_ms : 0;
    limits.cpu_seconds = remaining / 1000 + 3;
    if (!script_host::apply_limits(limits))
        return 5;
    // The heap holds only the script's data; one huge allocation fails as a Scheme error.
    GC_set_max_heap_size(std::size_t(512) << 20);
    scm_with_guile(&host_main, nullptr);
    std::fflush(nullptr);
    ::_exit(0);
}

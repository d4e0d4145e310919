#pragma once
// The progress display of long plant jobs (loading and saving plant files).
//
// The core cannot show a dialog: the GUI layer installs a hook whose run shows the modal
// progress dialog, runs the job on the dialog's worker thread and returns when the job
// has ended, and whose report forwards one step to the running dialog (after the user
// pressed cancel, report throws a document error with the translated "Operation
// canceled"). Without an installed hook, run calls the job on the calling thread and
// report hands each step to the job's progress function.
//
// The plant records report 0 after each vertex record and 1 after each edge record,
// reading and writing alike; the progress function turns a step into the value the
// gauge shows (what is left to do).
#include <functional>
#include <string>

namespace doc {

// Takes one progress step; returns the value the gauge shows next.
using progress_function_t = std::function<long long(int step)>;
using progress_job_t = std::function<void()>;

struct progress_hook_t {
    // Runs the job behind a progress display titled `title` (already translated). The job's
    // exceptions are the job's business: a hook may let them escape or not.
    std::function<void(const std::wstring& title, const progress_job_t& job, const progress_function_t& progress)>
        run;
    // Forwards one step of the job that runs at that moment.
    std::function<void(int step)> report;
    // As run, with a Cancel the job asks about itself (package scripts: the GUI layer's
    // progress dialog with a Cancel button, the job on its worker). Empty: run's behaviour.
    std::function<void(const std::wstring& title, const progress_job_t& job, const progress_function_t& progress)>
        run_cancellable;
};

// Installs the hook (an empty member means the built-in behaviour); returns the previous one.
progress_hook_t set_progress_hook(progress_hook_t hook);

// Runs the job with progress; returns when it has ended.
void run_with_progress(const std::wstring& title, const progress_job_t& job, const progress_function_t& progress);
// The same behind a display with a Cancel (the hook's run_cancellable, else as run_with_progress).
void run_with_cancel(const std::wstring& title, const progress_job_t& job, const progress_function_t& progress);
// One progress step; nothing when no job with progress runs on this thread (built-in
// behaviour) or as the installed hook decides.
void report_progress(int step);

} // namespace doc

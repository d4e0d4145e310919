#include "wxport/pdf_output.hpp"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "base/text.hpp"
#include "wxport/services.hpp"

namespace gui::wx {

namespace {

// The few calls of the graphics library that make a PDF surface. The library is part of the
// toolkit's own drawing, so it is present wherever the toolkit runs; its development files
// are not needed to build.
struct pdf_library_t {
    using surface_create_t = void* (*)(const char* path, double width_pt, double height_pt);
    using create_t = void* (*)(void* surface);
    using action_t = void (*)(void* object);
    using status_t = int (*)(void* surface);

    surface_create_t pdf_surface_create = nullptr;
    create_t create = nullptr;
    action_t show_page = nullptr;
    action_t destroy = nullptr;
    action_t surface_finish = nullptr;
    action_t surface_destroy = nullptr;
    status_t surface_status = nullptr;

    bool loaded() const
    {
        return pdf_surface_create && create && show_page && destroy && surface_finish && surface_destroy &&
               surface_status;
    }
};

template <class Function>
void bind(void* library, const char* name, Function& out)
{
    out = reinterpret_cast<Function>(dlsym(library, name));
}

const pdf_library_t& pdf_library()
{
    static const pdf_library_t library = [] {
        pdf_library_t api;
        // Stays loaded for the whole run, as the toolkit keeps it.
        void* handle = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return api;
        bind(handle, "cairo_pdf_surface_create", api.pdf_surface_create);
        bind(handle, "cairo_create", api.create);
        bind(handle, "cairo_show_page", api.show_page);
        bind(handle, "cairo_destroy", api.destroy);
        bind(handle, "cairo_surface_finish", api.surface_finish);
        bind(handle, "cairo_surface_destroy", api.surface_destroy);
        bind(handle, "cairo_surface_status", api.surface_status);
        return api;
    }();
    return library;
}

constexpr double points_per_mm = 72.0 / 25.4;

// Runs the job's pages on `dc`, as the toolkit's printer does; `end_page` after each page.
bool run_job(wx_printout_t& job, const std::function<void()>& end_page)
{
    job.OnPreparePrinting();
    int min_page = 0;
    int max_page = 0;
    int from = 0;
    int to = 0;
    job.GetPageInfo(&min_page, &max_page, &from, &to);
    if (job.failed() || max_page < 1)
        return false;
    job.OnBeginPrinting();
    bool ok = job.OnBeginDocument(from, to);
    for (int page = from; ok && page <= to && job.HasPage(page); ++page) {
        ok = job.OnPrintPage(page) && !job.failed();
        if (ok)
            end_page();
    }
    job.OnEndDocument();
    job.OnEndPrinting();
    return ok;
}

} // namespace

bool print_to_pdf(prn::printout_t& printout, const prn::print_data_t& data)
{
    const pdf_library_t& pdf = pdf_library();
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    const int mm_width = data.landscape ? data.paper_height : data.paper_width;
    const int mm_height = data.landscape ? data.paper_width : data.paper_height;
    if (!pdf.loaded() || !renderer || data.output_file.empty() || mm_width <= 0 || mm_height <= 0)
        return false;
    const std::string path = to_utf8(data.output_file);
    const double width_pt = mm_width * points_per_mm;
    const double height_pt = mm_height * points_per_mm;
    void* surface = pdf.pdf_surface_create(path.c_str(), width_pt, height_pt);
    if (pdf.surface_status(surface) != 0) {
        pdf.surface_destroy(surface);
        std::remove(path.c_str());
        return false;
    }
    void* context = pdf.create(surface);
    bool ok = false;
    {
        // The graphics context takes its own reference to the library's context.
        wxGCDC dc(renderer->CreateContextFromNativeContext(context));
        wx_printout_t job(printout);
        const wxSize pixels(static_cast<int>(std::lround(width_pt)), static_cast<int>(std::lround(height_pt)));
        job.SetDC(&dc);
        job.SetPPIScreen(72, 72);
        job.SetPPIPrinter(72, 72);
        job.SetPageSizeMM(mm_width, mm_height);
        job.SetPageSizePixels(pixels.x, pixels.y);
        job.SetPaperRectPixels(wxRect(wxPoint(0, 0), pixels));
        ok = run_job(job, [&] { pdf.show_page(context); });
        job.SetDC(nullptr);
    }
    pdf.destroy(context);
    pdf.surface_finish(surface);
    ok = ok && pdf.surface_status(surface) == 0;
    pdf.surface_destroy(surface);
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace gui::wx

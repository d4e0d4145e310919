#include "wxport/pdf_output.hpp"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "base/text.hpp"
#include "wxport/services.hpp"

namespace gui::wx {

namespace {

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
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    const int mm_width = data.landscape ? data.paper_height : data.paper_width;
    const int mm_height = data.landscape ? data.paper_width : data.paper_height;
    if (!renderer || data.output_file.empty() || mm_width <= 0 || mm_height <= 0)
        return false;
    const std::string path = to_utf8(data.output_file);
    const double width_pt = mm_width * points_per_mm;
    const double height_pt = mm_height * points_per_mm;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width_pt, height_pt);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        std::remove(path.c_str());
        return false;
    }
    cairo_t* context = cairo_create(surface);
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
        ok = run_job(job, [&] { cairo_show_page(context); });
        job.SetDC(nullptr);
    }
    cairo_destroy(context);
    cairo_surface_finish(surface);
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace gui::wx

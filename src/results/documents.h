#pragma once
// The results as PDF documents: the class's report and a slip per graded sheet.

#include "results/results.h"

#include <string>
#include <vector>

namespace varitask {

/// report.pdf: a page of the class (summary, the histogram of scores, the marks), the tasks (their
/// shares right as bars, hardest first, each one's distractors and how often each drew the class,
/// poor and negative discrimination marked), and the list of pupils. The PDF's bytes.
std::string report_pdf(const ClassResults &results);

/// slips.pdf: a page a graded sheet (in the order of results.pupils, which `sheets` follows): the
/// sheet as annotated, its score and mark, and the right answer of each task it got wrong. The
/// sheet is read again from its scan; when the scan cannot be read (moved, changed, or no `store`
/// given), the page shows the sheet's boxes as they were read, and why, in `notes`. The PDF's bytes.
std::string slips_pdf(const SeriesStore *store, const std::vector<GradedSheet> &sheets,
                      const ClassResults &results, std::vector<std::string> &notes);

} // namespace varitask

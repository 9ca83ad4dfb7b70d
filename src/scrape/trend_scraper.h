#pragma once

#include <string>

#include "scrape/report_list.h"

namespace tovalen::scrape {

/// Fills the search index (column 3) and trend mark (column 4) of row i - 1 from the i-th trend span of
/// the page; the number of trend spans found, or 0.
int ScrapeTrends(const std::string& page, ReportList& list);

} // namespace tovalen::scrape

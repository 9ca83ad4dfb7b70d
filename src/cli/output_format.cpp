/*
 * Maps the exact, case-sensitive names "tsv", "csv" and "json" to a format; "TSV" or any other
 * spelling yields nullopt.
 */
#include "cli/output_format.h"

namespace tovalen::cli {

std::optional<OutputFormat> ParseOutputFormat(std::string_view name) {
    if (name == "tsv")
        return OutputFormat::Tsv;
    if (name == "csv")
        return OutputFormat::Csv;
    if (name == "json")
        return OutputFormat::Json;
    return std::nullopt;
}

} // namespace tovalen::cli

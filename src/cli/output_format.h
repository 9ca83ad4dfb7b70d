#pragma once
// The forms in which the command line prints rows and histories.

#include <optional>
#include <string_view>

namespace tovalen::cli {

enum class OutputFormat { Tsv, Csv, Json };

/// "tsv", "csv" or "json"; nullopt for anything else.
std::optional<OutputFormat> ParseOutputFormat(std::string_view name);

} // namespace tovalen::cli

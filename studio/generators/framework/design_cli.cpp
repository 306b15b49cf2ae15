/*
 * Parses --set arguments and reads parameter records from files, reporting failure as a sentence
 * in `error` instead of throwing.
 */
#include "studio/generators/framework/design_cli.h"

#include <fstream>

#include "studio/document/json_text.h"

namespace corvane::generators {

std::optional<std::pair<std::string, Json>> set_option(std::string_view text) {
  const std::size_t eq = text.find('=');
  // No '=' or an empty key gives nothing. "width=120" gives the number 120, while "name=Box" is
  // not valid JSON and stays the text "Box".
  if (eq == std::string_view::npos || eq == 0) return std::nullopt;
  const std::string value(text.substr(eq + 1));
  const JsonReading parsed = read_json_text(value);
  return std::pair{std::string(text.substr(0, eq)), parsed.ok() ? parsed.value : Json(value)};
}

std::optional<Json> read_params_file(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Could not read " + path + ".";
    return std::nullopt;
  }
  std::string text;
  // Reading one byte past the limit detects an oversized file without reading all of it.
  text.resize(kMaxParamsFile + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxParamsFile) {
    error = "The parameter file " + path + " is larger than 20 MiB.";
    return std::nullopt;
  }
  // Text that fails to parse leaves a discarded value, which is caught by the check below.
  Json stored = read_json_text(text).value;
  if (stored.is_discarded() || !stored.is_object()) {
    error = "The parameter file " + path + " is not a JSON object.";
    return std::nullopt;
  }
  // A project file's object "params" is used in place of the whole file; otherwise the file itself
  // is the record.
  if (stored.contains("params") && stored["params"].is_object()) return stored["params"];
  return stored;
}

}  // namespace corvane::generators

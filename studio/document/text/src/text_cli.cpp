#include "studio/document/text/text_cli.h"

#include <cstdlib>
#include <optional>

#include "host/files/atomic_file.h"
#include "studio/document/numbers.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/layout.h"

namespace corvane::text {
namespace {

constexpr std::string_view kTextUsage =
    "usage: corvane-cli text --font ID --size MM [--style JSON] [--fonts DIR] TEXT [-o out.svg]\n";

struct TextArgs {
  std::string font{DEFAULT_FONT};
  double size = 10;
  Json style = Json::object();
  std::optional<std::string> fonts_dir;
  std::optional<std::string> text;
  std::optional<std::string> output;
};

// Nothing with a message in `problem` when the arguments cannot be read.
std::optional<TextArgs> parse(const std::vector<std::string>& args, std::string& problem) {
  TextArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if ((arg == "--font" || arg == "--size" || arg == "--style" || arg == "--fonts" || arg == "-o") && !has_value) {
      problem = arg + " needs a value.";
      return std::nullopt;
    }
    if (arg == "--font") {
      parsed.font = args[++i];
    } else if (arg == "--size") {
      const std::string& value = args[++i];
      char* end = nullptr;
      parsed.size = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !is_text_size(parsed.size)) {
        problem = std::string(TEXT_SIZE_PROBLEM);
        return std::nullopt;
      }
    } else if (arg == "--style") {
      parsed.style = Json::parse(args[++i], nullptr, false);
      if (!parsed.style.is_object()) {
        problem = "The style must be a JSON object.";
        return std::nullopt;
      }
    } else if (arg == "--fonts") {
      parsed.fonts_dir = args[++i];
    } else if (arg == "-o") {
      parsed.output = args[++i];
    } else if (!parsed.text) {
      parsed.text = arg;
    } else {
      problem = "Give the text as one argument (quote it).";
      return std::nullopt;
    }
  }
  if (!parsed.text) {
    problem = "Give the text to lay out.";
    return std::nullopt;
  }
  return parsed;
}

std::string svg_of(const TextLayout& layout) {
  const double margin = 1;
  const double w = layout.width + 2 * margin, h = layout.height + 2 * margin;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + format_number(w) + "mm\" height=\"" +
                    format_number(h) + "mm\" viewBox=\"0 0 " + format_number(w) + " " + format_number(h) + "\">\n";
  svg += "<path fill=\"#000\" fill-rule=\"evenodd\" d=\"" + layout_path_data(layout, {w / 2, h / 2}) + "\"/>\n</svg>\n";
  return svg;
}

}  // namespace

int run_text_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const FontFileReader& builtin_fonts) {
  std::string problem;
  const auto parsed = parse(args, problem);
  if (!parsed) {
    err << problem << "\n" << kTextUsage;
    return 2;
  }
  FontLibrary fonts(parsed->fonts_dir ? font_folder_reader(*parsed->fonts_dir) : builtin_fonts, nullptr);
  TextEngine engine([&](std::string_view id) { return fonts.get(id); });
  const auto layout =
      layout_text(engine, *parsed->text, parsed->font, parsed->size, layout_options_from_json(parsed->style));
  if (!layout.error.empty()) {
    err << layout.error << "\n";
    return 1;
  }
  out << "width " << format_number(layout.width) << " mm\n";
  out << "height " << format_number(layout.height) << " mm\n";
  out << "missing";
  for (const auto& c : layout.missing) out << " " << c;
  out << "\n";
  if (parsed->output) {
    if (auto failed = host::write_file_atomically(*parsed->output, svg_of(layout))) {
      err << "Could not write " << *parsed->output << ": " << failed.message() << "\n";
      return 1;
    }
  }
  return 0;
}

int run_fonts_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] != "list") {
    err << "usage: corvane-cli fonts list\n";
    return 2;
  }
  for (const auto& entry : FONT_CATALOGUE)
    out << entry.id << "\t" << entry.name << "\t" << entry.category << "\t" << entry.file << "\n";
  return 0;
}

}  // namespace corvane::text

#include "studio/document/writers/write_cli.h"

#include <charconv>

#include "host/files/atomic_file.h"
#include "studio/document/model/json_read.h"
#include "studio/document/model/parts.h"
#include "studio/document/writers/export_bundle.h"
#include "studio/document/writers/generator_svg.h"

namespace corvane::writers {
namespace {

constexpr const char* kUsage = "Use: write LAYOUT.json --format svg|png|jpg [--split] [--dpi N] -o OUT";
constexpr std::size_t kMaxLayoutBytes = 64u * 1024 * 1024;

}  // namespace

int run_write_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input, output, format = "svg";
  bool split = false;
  std::optional<int> dpi;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (arg == "--split") {
      split = true;
    } else if (arg == "--format" || arg == "-o" || arg == "--dpi") {
      const std::string* v = value();
      if (v == nullptr) {
        err << "The option " << arg << " needs a value.\n";
        return 2;
      }
      if (arg == "--format") format = *v;
      else if (arg == "-o") output = *v;
      else {
        int number = 0;
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), number);
        if (ec != std::errc{} || end != v->data() + v->size() || number < 1 || number > 2400) {
          err << "The option --dpi needs a whole number from 1 to 2400, not \"" << *v << "\".\n";
          return 2;
        }
        dpi = number;
      }
    } else if (input.empty() && !arg.starts_with("-")) {
      input = arg;
    } else {
      err << "Unknown option " << arg << ". " << kUsage << "\n";
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    err << kUsage << "\n";
    return 2;
  }
  if (format != "svg" && format != "png" && format != "jpg") {
    err << "The format must be svg, png or jpg, not \"" << format << "\".\n";
    return 2;
  }
  auto text = host::read_whole_file(input);
  if (!text || text->size() > kMaxLayoutBytes) {
    err << "The layout file " << input << " cannot be read.\n";
    return 1;
  }
  Json stored = Json::parse(*text, nullptr, false);
  if (stored.is_discarded() || !stored.is_object() || model::check_json_shape(stored) != model::JsonShape::ok) {
    err << "The layout file " << input << " is not a layout record.\n";
    return 1;
  }
  const model::Layout layout = model::layout_from_json(stored);
  GeneratorSvgInfo info;
  info.generator_name = "layout";
  info.design_name = std::filesystem::path(input).stem().string();
  info.summary = std::to_string(layout.items.size()) + (layout.items.size() == 1 ? " part" : " parts");
  BundleRequest request;
  request.svg = gen_svg(layout, info);
  request.sheets = layout.sheets;
  request.settings.format = format;
  request.settings.split = split;
  request.settings.dpi = dpi;
  request.base = std::filesystem::path(output).stem().string();
  ExportBundle bundle = export_bundle(request);
  if (bundle.error) {
    err << *bundle.error << "\n";
    return 1;
  }
  // A split export is a zip whatever the name asked for; the file goes where -o says.
  if (auto failed = host::write_file_atomically(output, bundle.file.data)) {
    err << "The file " << output << " could not be written: " << failed.message() << ".\n";
    return 1;
  }
  out << "Wrote " << output << " (" << bundle.file.name << ", " << bundle.count << (bundle.count == 1 ? " file" : " files")
      << ").\n";
  for (const std::string& note : bundle.notes) out << note << "\n";
  return 0;
}

}  // namespace corvane::writers

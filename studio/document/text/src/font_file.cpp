/*
 * Turns font files into fonts the studio can use. WOFF 1.0 files are unpacked into a plain sfnt by
 * rebuilding its table directory and inflating each table with zlib, after every declared size is
 * checked against the file and a 64 MiB ceiling. LoadedFont::open accepts bytes only once FreeType
 * and HarfBuzz both open them, and caches glyph outlines drawn through shared callbacks.
 * FontLibrary turns an id into uploaded or catalogue bytes, opens them, and caches only the fonts
 * that loaded.
 */
#include "studio/document/text/font_file.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "studio/document/model/text_util.h"
#include "studio/document/store/studio_store.h"
#include "studio/document/text/fonts.h"
#include "studio/document/text/src/font_impl.h"
#include "studio/document/text/uploads.h"

namespace corvane::text {
namespace {

// Big-endian reads; the caller must already know the bytes being read lie inside `bytes`, as
// woff_to_sfnt checks before it reads.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}
std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
  return std::uint16_t((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]));
}
void put_u32(std::string& out, std::uint32_t v) {
  out.push_back(char(v >> 24));
  out.push_back(char(v >> 16));
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}
void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}

// One WOFF directory entry: tag, offset of its data in the WOFF, compressed and original length,
// and checksum.
struct WoffTable {
  std::uint32_t tag, offset, compressed, original, checksum;
};

// Rounds up to a multiple of 4, the alignment of sfnt tables: 5 gives 8, and 8 stays 8.
std::uint64_t padded(std::uint64_t length) { return (length + 3) & ~std::uint64_t(3); }

// Compares ASCII letters without case, so "FONT.TTF" ends with ".ttf".
bool ends_with_ci(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

BytesResult damaged() { return {{}, std::string(kWoffDamaged)}; }

}  // namespace

// Only the first four bytes count; anything shorter is other.
FontSignature font_signature(std::string_view bytes) {
  if (bytes.size() < 4) return FontSignature::other;
  const auto tag = bytes.substr(0, 4);
  if (tag == "wOFF") return FontSignature::woff;
  if (tag == "wOF2") return FontSignature::woff2;
  if (tag == std::string_view("\0\1\0\0", 4) || tag == "OTTO" || tag == "true") return FontSignature::sfnt;
  return FontSignature::other;
}

BytesResult woff_to_sfnt(std::string_view woff) {
  const auto signature = font_signature(woff);
  if (signature == FontSignature::woff2) return {{}, std::string(kWoff2Refused)};
  if (signature != FontSignature::woff) return {{}, std::string(kNotWoff)};
  // 44-byte WOFF header and 20-byte directory entries; the flavour at byte 4 becomes the sfnt
  // version, and the table count sits at byte 12.
  constexpr std::size_t header = 44, entry = 20;
  if (woff.size() < header) return damaged();
  const std::uint32_t flavour = read_u32(woff, 4);
  const std::uint16_t count = read_u16(woff, 12);
  // The whole directory must fit in the file before any entry is read; zero tables counts as
  // damaged.
  if (count == 0 || header + std::uint64_t(entry) * count > woff.size()) return damaged();

  std::vector<WoffTable> tables;
  tables.reserve(count);
  // Summed in 64 bits: 65535 declared lengths of 4 GiB each cannot wrap round.
  std::uint64_t total = 12 + 16ull * count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = header + i * entry;
    WoffTable t{read_u32(woff, at), read_u32(woff, at + 4), read_u32(woff, at + 8), read_u32(woff, at + 12),
                read_u32(woff, at + 16)};
    // Each table's data must lie inside the file, and its compressed length may not exceed the
    // original.
    if (std::uint64_t(t.offset) + t.compressed > woff.size() || t.compressed > t.original) return damaged();
    total += padded(t.original);
    // Checked after every table, so the running total stops at 64 MiB before the output is
    // reserved.
    if (total > kMaxSfntBytes) return damaged();
    tables.push_back(t);
  }
  // Tags compare as big-endian numbers, which is byte order; the data is written in this order
  // too, so the directory offsets follow it.
  std::sort(tables.begin(), tables.end(), [](const WoffTable& a, const WoffTable& b) { return a.tag < b.tag; });

  std::string sfnt;
  sfnt.reserve(std::size_t(total));
  put_u32(sfnt, flavour);
  put_u16(sfnt, count);
  // selector is the floor of log2(count): for 10 tables the loop stops at 3, searchRange is 8 x 16
  // = 128 and rangeShift is 160 - 128 = 32.
  std::uint16_t selector = 0;
  while ((2u << selector) <= count) ++selector;
  const auto range = std::uint16_t((1u << selector) * 16);
  put_u16(sfnt, range);
  put_u16(sfnt, selector);
  put_u16(sfnt, std::uint16_t(count * 16 - range));
  // Data starts after the 12-byte header and the 16-byte entries; each offset adds the padded
  // original length and stays under 64 MiB, so the 32-bit cast holds.
  std::uint64_t offset = 12 + 16ull * count;
  for (const auto& t : tables) {
    put_u32(sfnt, t.tag);
    put_u32(sfnt, t.checksum);
    put_u32(sfnt, std::uint32_t(offset));
    put_u32(sfnt, t.original);
    offset += padded(t.original);
  }
  for (const auto& t : tables) {
    const auto source = woff.substr(t.offset, t.compressed);
    // Equal lengths mean the table is stored uncompressed, as the WOFF format defines, so it is
    // copied as it is.
    if (t.compressed == t.original) {
      sfnt.append(source);
    } else {
      const std::size_t start = sfnt.size();
      // zlib inflates straight into the space just added; an error, or a length other than the
      // declared one, makes the whole file damaged.
      sfnt.resize(start + t.original);
      uLongf produced = t.original;
      const int status = uncompress(reinterpret_cast<Bytef*>(sfnt.data() + start), &produced,
                                    reinterpret_cast<const Bytef*>(source.data()), uLong(source.size()));
      if (status != Z_OK || produced != t.original) return damaged();
    }
    // Zero bytes up to the next multiple of 4, matching the directory offsets.
    sfnt.append(std::size_t(padded(t.original) - t.original), '\0');
  }
  return {std::move(sfnt), {}};
}

// The extension is checked before the size, so an oversized file with a wrong name gets the
// extension sentence; WOFF2 passes the name check only to be refused by woff_to_sfnt, and other
// bytes pass unchanged for LoadedFont::open to judge.
BytesResult prepare_font_file(std::string_view file_name, std::string_view bytes) {
  const bool named_font = ends_with_ci(file_name, ".ttf") || ends_with_ci(file_name, ".otf") ||
                          ends_with_ci(file_name, ".woff") || ends_with_ci(file_name, ".woff2");
  if (!named_font) return {{}, std::string(kWrongFontExtension)};
  if (bytes.size() > kMaxFontFileBytes) return {{}, std::string(kFontTooLarge)};
  const auto signature = font_signature(bytes);
  if (signature == FontSignature::woff || signature == FontSignature::woff2) return woff_to_sfnt(bytes);
  return {std::string(bytes), {}};
}

// ---- the loaded font ----

namespace {

// Uses a new FreeType library on each call and frees the face before the library; the font must be
// an sfnt, be scalable and have a glyph.
bool freetype_opens(const TextLibraries& l, const std::string& bytes) {
  FT_Library library = nullptr;
  if (l.ft_init_freetype(&library) != 0) return false;
  FT_Face face = nullptr;
  const bool ok = l.ft_new_memory_face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                       FT_Long(bytes.size()), 0, &face) == 0 &&
                  FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0;
  if (face) l.ft_done_face(face);
  l.ft_done_freetype(library);
  return ok;
}

// The first call, with no buffer, gives the length of the English entry (0 when there is none);
// the second fills a buffer one longer, for the terminator, and the text is cut to the size it
// reports and then trimmed.
std::string name_entry(const TextLibraries& l, hb_face_t* face, hb_ot_name_id_t id) {
  hb_language_t english = l.hb_language_from_string("en", -1);
  unsigned length = l.hb_ot_name_get_utf8(face, id, english, nullptr, nullptr);
  if (length == 0) return {};
  std::string text(length + 1, '\0');
  unsigned size = length + 1;
  l.hb_ot_name_get_utf8(face, id, english, &size, text.data());
  text.resize(size);
  return std::string(model::trim_whitespace(text));
}

// Outline commands collected from HarfBuzz's draw callbacks.
struct OutlineSink {
  std::vector<geometry::OutlineCommand> commands;
};
using Kind = geometry::OutlineCommand::Kind;

// Each callback appends one command to the sink passed as draw data; unused control points keep
// their defaults.
void on_move(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  static_cast<OutlineSink*>(data)->commands.push_back({Kind::move, {}, {}, {x, y}});
}
void on_line(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  static_cast<OutlineSink*>(data)->commands.push_back({Kind::line, {}, {}, {x, y}});
}
void on_quadratic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  static_cast<OutlineSink*>(data)->commands.push_back({Kind::quadratic, {cx, cy}, {}, {x, y}});
}
void on_cubic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) {
  static_cast<OutlineSink*>(data)->commands.push_back({Kind::cubic, {c1x, c1y}, {c2x, c2y}, {x, y}});
}
void on_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  static_cast<OutlineSink*>(data)->commands.push_back({Kind::close, {}, {}, {}});
}

// Built once, on the first call and from that call's libraries, then made immutable before every
// outline call shares it.
hb_draw_funcs_t* draw_funcs(const TextLibraries& l) {
  static hb_draw_funcs_t* funcs = [&l] {
    hb_draw_funcs_t* f = l.hb_draw_funcs_create();
    l.hb_draw_funcs_set_move_to_func(f, on_move, nullptr, nullptr);
    l.hb_draw_funcs_set_line_to_func(f, on_line, nullptr, nullptr);
    l.hb_draw_funcs_set_quadratic_to_func(f, on_quadratic, nullptr, nullptr);
    l.hb_draw_funcs_set_cubic_to_func(f, on_cubic, nullptr, nullptr);
    l.hb_draw_funcs_set_close_path_func(f, on_close, nullptr, nullptr);
    l.hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

LoadedFont::LoadedFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
LoadedFont::~LoadedFont() = default;

std::variant<FontPtr, std::string> LoadedFont::open(std::string id, std::string bytes,
                                                    std::string_view fallback_name) {
  const auto signature = font_signature(bytes);
  // Packed web fonts are refused rather than unpacked; prepare_font_file is what unpacks them.
  if (signature == FontSignature::woff || signature == FontSignature::woff2) return std::string(kWebFontPacked);
  const TextLibraries* libraries = text_libraries();
  if (libraries == nullptr || bytes.size() > kMaxSfntBytes || !freetype_opens(*libraries, bytes))
    return std::string(kNotAFont);
  const TextLibraries& l = *libraries;

  // The bytes move into the Impl before the read-only blob is made over them, so the blob points
  // into storage the Impl keeps.
  auto impl = std::make_unique<Impl>();
  impl->libraries = libraries;
  impl->id = std::move(id);
  impl->bytes = std::move(bytes);
  impl->blob = l.hb_blob_create(impl->bytes.data(), unsigned(impl->bytes.size()), HB_MEMORY_MODE_READONLY,
                                nullptr, nullptr);
  impl->face = l.hb_face_create(impl->blob, 0);
  if (l.hb_face_get_glyph_count(impl->face) == 0) return std::string(kNotAFont);
  impl->font = l.hb_font_create(impl->face);
  const unsigned upem = l.hb_face_get_upem(impl->face);
  // An upem of 0 falls back to 1000; the scale equals upem, so positions and extents come back in
  // font units.
  impl->units_per_em = upem > 0 ? upem : 1000;
  l.hb_font_set_scale(impl->font, int(impl->units_per_em), int(impl->units_per_em));
  l.hb_font_make_immutable(impl->font);

  impl->name = name_entry(l, impl->face, HB_OT_NAME_ID_FULL_NAME);
  if (impl->name.empty()) impl->name = name_entry(l, impl->face, HB_OT_NAME_ID_FONT_FAMILY);
  if (impl->name.empty()) impl->name = std::string(fallback_name);

  // The top of "H" checks the OS/2 cap height, which some fonts leave at 0 or fill in wrongly.
  std::optional<double> h_top;
  hb_codepoint_t h_glyph = 0;
  hb_glyph_extents_t extents{};
  if (l.hb_font_get_nominal_glyph(impl->font, 'H', &h_glyph) && h_glyph != 0 &&
      l.hb_font_get_glyph_extents(impl->font, h_glyph, &extents) && extents.y_bearing > 0)
    h_top = extents.y_bearing;
  hb_position_t os2_cap = 0;
  const bool has_cap = l.hb_ot_metrics_get_position(impl->font, HB_OT_METRICS_TAG_CAP_HEIGHT, &os2_cap);
  const double cap = has_cap ? double(os2_cap) : 0;
  // OS/2 is kept when it is positive and within 30 % of the top of "H": 700 against 720 stays 700
  // (off by 20, limit 216), and 1400 against 700 gives 700; with neither, a 1000-unit font gets
  // 700.
  if (cap > 0 && (!h_top || std::abs(cap - *h_top) <= 0.3 * *h_top))
    impl->cap_height = cap;
  else
    impl->cap_height = h_top ? *h_top : 0.7 * impl->units_per_em;
  return FontPtr(new LoadedFont(std::move(impl)));
}

const std::string& LoadedFont::id() const { return impl_->id; }
const std::string& LoadedFont::name() const { return impl_->name; }
double LoadedFont::units_per_em() const { return impl_->units_per_em; }
double LoadedFont::cap_height() const { return impl_->cap_height; }

std::uint32_t LoadedFont::glyph_of(char32_t character) const {
  hb_codepoint_t glyph = 0;
  return impl_->libraries->hb_font_get_nominal_glyph(impl_->font, character, &glyph) ? glyph : 0;
}

// Lookup and insert hold the lock, but drawing does not; when two threads draw the same glyph,
// emplace keeps the first result and both get it.
std::shared_ptr<const std::vector<geometry::OutlineCommand>> LoadedFont::outline(std::uint32_t glyph) const {
  {
    std::lock_guard lock(impl_->outlines_mutex);
    if (auto found = impl_->outlines.find(glyph); found != impl_->outlines.end()) return found->second;
  }
  OutlineSink sink;
  const TextLibraries& l = *impl_->libraries;
  l.hb_font_get_glyph_shape(impl_->font, glyph, draw_funcs(l), &sink);
  auto shared = std::make_shared<const std::vector<geometry::OutlineCommand>>(std::move(sink.commands));
  std::lock_guard lock(impl_->outlines_mutex);
  return impl_->outlines.emplace(glyph, std::move(shared)).first->second;
}

// ---- where fonts come from ----

FontFileReader font_folder_reader(std::string folder) {
  // Only file names from the catalogue are read; any other name, such as one holding a folder,
  // gets nothing without touching the disk.
  return [folder = std::move(folder)](std::string_view file_name) -> std::optional<std::string> {
    if (std::find_if(kFontCatalogue.begin(), kFontCatalogue.end(),
                [&](const FontEntry& e) { return e.file == file_name; }) == kFontCatalogue.end())
      return std::nullopt;
    std::ifstream in(std::filesystem::path(folder) / std::string(file_name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
}

FontLibrary::FontLibrary(FontFileReader builtin, store::StudioStore* store)
    : builtin_(std::move(builtin)), store_(store) {}

// Retired ids resolve first, so the cache is keyed by the replacement. The lock covers only the
// lookup and the insert: two callers may load the same font at once, and the first one stored
// wins.
FontLoad FontLibrary::get(std::string_view requested) {
  const std::string id(resolve_font_id(requested));
  {
    std::lock_guard lock(mutex_);
    if (auto found = fonts_.find(id); found != fonts_.end()) return {found->second, {}};
  }
  std::optional<std::string> bytes;
  std::string fallback;
  // Uploads come from the store (a null store means missing), and catalogue fonts come from the
  // built-in reader, with a (404) sentence when the reader or the file is absent; any other id is
  // unknown.
  if (is_upload_id(id)) {
    auto stored = store_ ? read_uploaded_font(*store_, id) : std::nullopt;
    if (!stored) return {nullptr, std::string(kUploadMissing)};
    fallback = stored->record.name;
    bytes = std::move(stored->bytes);
  } else if (const FontEntry* entry = find_font(id)) {
    bytes = builtin_ ? builtin_(entry->file) : std::nullopt;
    if (!bytes) return {nullptr, "Could not load " + std::string(entry->name) + " (404)."};
    fallback = std::string(entry->name);
  } else {
    return {nullptr, "Unknown font \u201c" + id + "\u201d. Pick another font."};
  }
  auto opened = LoadedFont::open(id, std::move(*bytes), fallback);
  // Failures return without touching the cache, so the next get tries again.
  if (auto* error = std::get_if<std::string>(&opened)) return {nullptr, *error};
  auto font = std::get<FontPtr>(std::move(opened));
  std::lock_guard lock(mutex_);
  return {fonts_.emplace(id, std::move(font)).first->second, {}};
}

// Resolves the id as get does, so forgetting a retired id drops its replacement.
void FontLibrary::forget(std::string_view id) {
  std::lock_guard lock(mutex_);
  if (auto found = fonts_.find(resolve_font_id(id)); found != fonts_.end()) fonts_.erase(found);
}

}  // namespace corvane::text

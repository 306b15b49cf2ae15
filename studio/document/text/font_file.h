#pragma once
// Font files: WOFF unpacking, the checks an uploaded file passes, the loaded font with its metrics
// and glyph outlines, and the cache of loaded fonts. HarfBuzz and FreeType stay behind this header.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "studio/document/geometry/path_data.h"

namespace corvane::store {
class StudioStore;
}

namespace corvane::text {

inline constexpr std::uint64_t kMaxFontFileBytes = 20ull * 1024 * 1024;
// The largest sfnt a WOFF may unpack to; checked on the declared sizes before anything is allocated.
inline constexpr std::uint64_t kMaxSfntBytes = 64ull * 1024 * 1024;

inline constexpr std::string_view kWoffDamaged = "This WOFF font is damaged and cannot be read.";
inline constexpr std::string_view kWoff2Refused =
    "WOFF2 fonts cannot be read yet. Use the .ttf, .otf or .woff version of the font.";
inline constexpr std::string_view kNotWoff = "This is not a WOFF font.";
inline constexpr std::string_view kWebFontPacked = "This web font must be unpacked first. Add it with Upload font….";
inline constexpr std::string_view kNotAFont = "This file is not a font Corvane can read. Use a .ttf, .otf or .woff file.";
inline constexpr std::string_view kWrongFontExtension = "Use a .ttf, .otf or .woff font file";
inline constexpr std::string_view kFontTooLarge = "That font file is larger than 20 MB";
inline constexpr std::string_view kUploadMissing =
    "This project uses an uploaded font that is not on this device. Pick another font or upload it again.";

// Bytes, or the sentence that says why there are none.
struct BytesResult {
  std::string bytes;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Unpacks a WOFF (1.0) file into the sfnt it carries: tables sorted by tag, 4-byte aligned, with the
// standard binary-search fields. Every size is checked against the file before it is used.
BytesResult woff_to_sfnt(std::string_view woff);

// "wOFF", "wOF2", an sfnt signature (0x00010000, "OTTO", "true"), or none of these.
enum class FontSignature { woff, woff2, sfnt, other };
FontSignature font_signature(std::string_view bytes);

// The checks of an added file, in order: its name's extension, its size, WOFF unpacking (WOFF2 is
// refused). Returns the sfnt bytes to parse.
BytesResult prepare_font_file(std::string_view file_name, std::string_view bytes);

// A parsed font: HarfBuzz for shaping and outlines, opened by FreeType too before it is accepted.
class LoadedFont {
 public:
  struct Impl;
  // Fails with kWebFontPacked for WOFF bytes and kNotAFont for anything FreeType or HarfBuzz
  // cannot open or that has no glyphs.
  static std::variant<std::shared_ptr<const LoadedFont>, std::string> open(std::string id, std::string bytes,
                                                                            std::string_view fallback_name);
  ~LoadedFont();
  LoadedFont(const LoadedFont&) = delete;
  LoadedFont& operator=(const LoadedFont&) = delete;

  const std::string& id() const;
  // The English full name, else the family name, else the fallback given to open().
  const std::string& name() const;
  double units_per_em() const;
  // From OS/2 unless not above 0 or more than 30 % off the top of "H"; then the top of "H", or 0.7 em.
  double cap_height() const;
  // Glyph 0 when the font has no glyph for the character.
  std::uint32_t glyph_of(char32_t character) const;
  // The glyph's outline in font units (y up), cached.
  std::shared_ptr<const std::vector<geometry::OutlineCommand>> outline(std::uint32_t glyph) const;
  const Impl& impl() const { return *impl_; }

 private:
  explicit LoadedFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

using FontPtr = std::shared_ptr<const LoadedFont>;

// A font or the sentence that says why it could not be loaded.
struct FontLoad {
  FontPtr font;
  std::string error;
};

// Reads a built-in font file by its catalogue file name; nothing when it is not there.
using FontFileReader = std::function<std::optional<std::string>(std::string_view file_name)>;
// A reader over a folder holding the catalogue's files.
FontFileReader font_folder_reader(std::string folder);

// Loaded fonts by id, shared by every caller; a failed load is not kept so that it can be retried.
class FontLibrary {
 public:
  // The store is where uploaded fonts live (may be null: uploads then count as absent).
  FontLibrary(FontFileReader builtin, store::StudioStore* store);
  // Resolves retired ids first.
  FontLoad get(std::string_view id);
  void forget(std::string_view id);

 private:
  FontFileReader builtin_;
  store::StudioStore* store_;
  std::mutex mutex_;
  std::map<std::string, FontPtr, std::less<>> fonts_;
};

}  // namespace corvane::text

/*
 * Tests share codes. encode_share writes "1." followed by URL-safe base64 of raw-deflated JSON
 * holding "p" (the section) and "params". decode_share reverses this and refuses anything
 * malformed, oversized or for an unknown section. read_share_hash and pasted_share_code pull a
 * code out of hashes, links or pasted text, and strip_assets removes pictures and uploaded fonts
 * before sharing.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "studio/document/project/share.h"

namespace corvane::project {
namespace {

// Raw DEFLATE at level 9 with window bits -15, so there is no zlib header, letting tests build
// codes by hand. The buffer is sized by deflateBound so that a single Z_FINISH call writes
// everything.
std::string raw_deflate(const std::string& bytes) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, uLong(bytes.size())), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = uInt(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = uInt(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Fifty params of growing length mixing "é", "€" and the characters '+' and '/' give a long
// non-ASCII payload. The code must still round-trip exactly and contain no '+', '/' or '='.
TEST(Share, CodesRoundTripInTheUrlSafeAlphabet) {
  Json params{{"name", "Box ÿþ?>"}, {"w", 120}};
  for (int i = 0; i < 50; ++i) {
    std::string value;
    for (int k = 0; k < i; ++k) value += k % 2 ? "\u00e9" : "\u20ac+/";
    params["k" + std::to_string(i)] = value;
  }
  const auto code = encode_share("hinge", params);
  ASSERT_TRUE(code.starts_with("1."));
  EXPECT_EQ(code.find_first_of("+/="), std::string::npos);
  const auto decoded = decode_share(code, model::is_generator_id_form);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->p, "hinge");
  EXPECT_EQ(decoded->params, params);
  // The share key is found among other hash keys. share_url percent-encodes the space in the
  // section id and puts the code in the hash.
  EXPECT_EQ(read_share_hash("#x=1&share=" + code), code);
  EXPECT_EQ(share_url("https://a.b", "cake topper", Json::object()).substr(0, 46),
            "https://a.b/app/editor/local?p=cake%20topper#s");
}

TEST(Share, APastedLinkOrCodeGivesItsCode) {
  const auto code = encode_share("letters", Json::object());
  // Surrounding whitespace is trimmed, and a full share link or a hash fragment both give the bare
  // code. A link with no share key, or blank text, gives nothing.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {code, code},
      {"  " + code + "\n", code},
      {share_url("http://127.0.0.1:8080", "letters", Json::object()), code},
      {"#a=1&share=" + code, code},
      {"https://a.b/app/#/editor/letters", std::nullopt},
      {" \t", std::nullopt},
  };
  for (const auto& [pasted, expected] : cases) EXPECT_EQ(pasted_share_code(pasted), expected) << pasted;
}

TEST(Share, AnythingElseOpensNothing) {
  const auto code = encode_share("letters", Json::object());
  // A small payload that inflates to over 9 MiB, so the decoder must stop inflating before reading
  // it all.
  const std::string bomb = "1." + base64url_encode(raw_deflate(
                                      R"({"p":"letters","params":{"x":")" + std::string(9 * 1024 * 1024, 'a') + "\"}}"));
  // Refused in order: a wrong version prefix; '+' or '=' outside the URL-safe alphabet; an empty
  // or non-base64 payload; the inflation bomb; a section id not in generator form, and "studio";
  // non-object params; and truncated JSON.
  const std::vector<std::string> bad_codes{std::string("2.") + code.substr(2), "1." + code.substr(2) + "+", "1." + code.substr(2) + "=", std::string("1."),
        "1.!!!!", bomb, encode_share("nope nope", Json::object()), encode_share("studio", Json::object()),
        "1." + base64url_encode(raw_deflate(R"({"p":"letters","params":[]})")),
        "1." + base64url_encode(raw_deflate(R"({"p":"letters","params":{})"))};
  for (const auto& bad : bad_codes)
    EXPECT_FALSE(decode_share(bad, model::is_generator_id_form)) << bad.substr(0, 30);
}

TEST(Share, PicturesAndUploadedFontsAreStripped) {
  const Json defaults{{"font", "fredoka"}, {"image", "data:image/png;base64,AAAA"}, {"list", {"upload:x", "x"}}};
  const Json params{{"font", "upload:abc"}, {"image", "data:image/png;base64,BBBB"},
                    {"list", {"upload:y", "data:z"}}, {"keep", "plain"}};
  // With the third argument false, both pictures and uploaded fonts go. The font falls back to the
  // default's font, the data-URL picture becomes "", and list entries are stripped too, giving two
  // of each kind counted. With true, pictures are left and none are counted.
  const auto stripped = strip_assets(params, defaults, false);
  EXPECT_EQ(stripped.params["font"], "fredoka");
  EXPECT_EQ(stripped.params["image"], "");
  EXPECT_EQ(stripped.params["list"], (Json{"", "x"}));
  EXPECT_EQ(stripped.params["keep"], "plain");
  EXPECT_EQ(stripped.images, 2);
  EXPECT_EQ(stripped.fonts, 2);
  EXPECT_EQ(strip_assets(params, defaults, true).images, 0);
  EXPECT_TRUE(has_images(params));
  // has_images finds a data URL inside params; the defaults list holds none.
  EXPECT_FALSE(has_images(defaults["list"]));
}

}  // namespace
}  // namespace corvane::project

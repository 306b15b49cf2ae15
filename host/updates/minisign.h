#pragma once
// Checking minisign signatures (Ed25519), in both the legacy form (over the file) and the prehashed
// form (over its BLAKE2b-512 hash), with the signed trusted comment.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::host {

struct MinisignKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> public_key{};
};

// A public key given as its key line, as the public-key file, or as the file's text in standard
// Base64 (the 152-character form). Nothing when it is none of those.
std::optional<MinisignKey> read_minisign_key(std::string_view text);

struct SignatureCheck {
  bool verified = false;
  std::string trusted_comment;  // when verified
  std::string problem;          // when not: a short English text naming what failed
};

// Checks `message` against a signature file's text (or that text in standard Base64, as update
// manifests carry it). The key id must match, the signature must verify, and so must the global
// signature over the signature and the trusted comment.
SignatureCheck check_minisign(const MinisignKey& key, std::string_view signature, std::string_view message);

}  // namespace corvane::host

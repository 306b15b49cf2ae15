/*
 * Reads minisign public keys and verifies minisign signature files with libsodium. Both entry
 * points accept either the plain text form or that text wrapped in standard Base64; file_text
 * tells them apart by the leading untrusted comment line. lines_of splits the text into its
 * non-empty lines. check_minisign decodes the signature line, matches its key id to the key, and
 * verifies the detached Ed25519 signature over the message or over its BLAKE2b-512 hash. Last, it
 * verifies the global signature over the detached signature joined with the trusted comment.
 */
#include "host/updates/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace corvane::host {
namespace {

std::optional<std::string> decode_base64(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  // Decoded Base64 is never longer than its text, so text.size() bytes is enough room; the buffer
  // is then shrunk to the length libsodium reports.
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// Splits on line feeds, drops a trailing carriage return from each line and skips empty lines.
// CRLF files and files with blank lines therefore give the same list as plain ones.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The file's text: as given when it starts with a comment line, else decoded from Base64.
std::optional<std::string> file_text(std::string_view text) {
  if (text.starts_with("untrusted comment:")) return std::string(text);
  return decode_base64(text);
}

}  // namespace

std::optional<MinisignKey> read_minisign_key(std::string_view text) {
  // sodium_init may be called repeatedly; only a negative result means libsodium could not start.
  if (sodium_init() < 0) return std::nullopt;
  std::string key_line(text);
  // When the text, or its Base64-decoded form, is a key file, it must have exactly two non-empty
  // lines: the comment and the key line. Otherwise the whole text is taken as the key line.
  if (const auto file = file_text(text); file && file->starts_with("untrusted comment:")) {
    const auto lines = lines_of(*file);
    if (lines.size() != 2) return std::nullopt;
    key_line = std::string(lines[1]);
  }
  const auto bytes = decode_base64(key_line);
  // A key line decodes to 42 bytes: a two-byte algorithm tag, an 8-byte key id and a 32-byte
  // Ed25519 public key, which is how the two copies below split it.
  if (!bytes || bytes->size() != 42 || bytes->substr(0, 2) != "Ed") return std::nullopt;
  MinisignKey key;
  std::copy(bytes->begin() + 2, bytes->begin() + 10, key.key_id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), key.public_key.begin());
  return key;
}

SignatureCheck check_minisign(const MinisignKey& key, std::string_view signature, std::string_view message) {
  if (sodium_init() < 0) return {false, {}, "minisign could not start"};
  const auto file = file_text(signature);
  // A signature file has four non-empty lines: the untrusted comment, the signature, the trusted
  // comment and the global signature.
  const auto lines = file ? lines_of(*file) : std::vector<std::string_view>{};
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with("trusted comment: "))
    return {false, {}, "the signature file is not a minisign signature"};
  const auto signature_bytes = decode_base64(lines[1]);
  const auto global = decode_base64(lines[3]);
  // The signature line must decode to 74 bytes: 2 of algorithm, 8 of key id and 64 of Ed25519
  // signature. The global signature line must decode to a bare 64-byte signature.
  if (!signature_bytes || signature_bytes->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return {false, {}, "the signature file is not a minisign signature"};

  const std::string algorithm = signature_bytes->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return {false, {}, "unknown minisign signature algorithm"};
  if (std::memcmp(key.key_id.data(), signature_bytes->data() + 2, key.key_id.size()) != 0)
    return {false, {}, "the signature was made with another key id"};
  const auto* detached = reinterpret_cast<const unsigned char*>(signature_bytes->data() + 10);

  // The message is copied so the prehashed case can replace it with its hash in the same buffer.
  std::string signed_bytes(message);
  if (algorithm == "ED") {  // prehashed: the signature covers the BLAKE2b-512 hash of the file
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       nullptr, 0);
    signed_bytes.assign(reinterpret_cast<const char*>(hash.data()), hash.size());
  }
  if (crypto_sign_verify_detached(detached, reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                                  signed_bytes.size(), key.public_key.data()) != 0)
    return {false, {}, "signature verification failed"};

  // 17 is the length of the "trusted comment: " prefix checked above, so comment is the text after
  // it.
  const std::string_view comment = lines[2].substr(17);
  // The global signature covers the 64 detached signature bytes followed by the comment, so
  // swapping either one breaks it.
  std::string global_message(reinterpret_cast<const char*>(detached), crypto_sign_BYTES);
  global_message += comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.public_key.data()) != 0)
    return {false, {}, "the trusted comment signature failed verification"};
  return {true, std::string(comment), {}};
}

}  // namespace corvane::host

// Any text through the share-code decoder, raw and behind "1." so the inflater is reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "studio/document/project/share.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)project::decode_share(text, model::is_generator_id_form);
  (void)project::decode_share("1." + project::base64url_encode(text), model::is_generator_id_form);
  return 0;
}

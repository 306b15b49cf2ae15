// Any bytes through the shared zip reader and the Studio archive reader on top of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "studio/document/archive/zip.h"
#include "studio/document/project/studio_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = archive::read_zip(bytes, {8 * 1024 * 1024, 1000});
  std::uint64_t total = 0;
  for (const auto& entry : read.entries) total += entry.bytes.size();
  if (total > 8 * 1024 * 1024 || read.entries.size() > 1000) __builtin_trap();  // the limits must hold
  (void)project::read_studio_archive(bytes);
  return 0;
}

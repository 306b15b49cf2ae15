// Any bytes through the project recogniser, and a recognised file's params through the walks that
// find and embed uploaded fonts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "studio/document/project/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto recognised = project::recognise_project(bytes, model::is_generator_id_form);
  if (recognised.ok() && !recognised.studio) {
    (void)project::upload_ids_in(recognised.params);
    (void)project::project_text({"letters", recognised.version}, recognised.params, nullptr);
  }
  return 0;
}

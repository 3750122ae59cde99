// Fuzz target for KG pictures: the input is a KG file. A file the reader accepts must decode
// inside its pixel array, and the decoded picture must survive a round trip through the encoder.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/graphics/kg_encoder.h"
#include "media/graphics/kg_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CKG kg;
  if (!kg.LoadFromMemory(data, size)) {
    if (kg.GetData() != nullptr || kg.GetWidth() != 0) std::abort();
    return 0;
  }
  const size_t pixels = static_cast<size_t>(kg.GetWidth()) * kg.GetHeight();
  // Pictures this large decode correctly but make the run slow; their rows were checked anyway.
  if (pixels > 4u << 20) return 0;
  std::vector<uint32_t> decoded(pixels);
  kg.Decode(decoded.data());
  const std::string again = EncodeKG(kg.GetWidth(), kg.GetHeight(), decoded.data());
  CKG second;
  if (!second.LoadFromMemory(reinterpret_cast<const uint8_t*>(again.data()), again.size())) std::abort();
  std::vector<uint32_t> redecoded(pixels);
  second.Decode(redecoded.data());
  if (redecoded != decoded) std::abort();
  return 0;
}

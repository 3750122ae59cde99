// morvane-tool kg: turns pictures with alpha into KG files and KG files back into PNG.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "media/graphics/kg_encoder.h"
#include "media/graphics/kg_image.h"
#include "platform/image/image_file.h"
#include "platform/system/file.h"

namespace {

bool WriteFile(const std::string& path, const std::string& bytes) {
  plat::File f;
  if (!f.Open(path.c_str(), plat::OpenMode::kCreateAlways, true)) return false;
  const bool ok = f.Write(bytes.data(), static_cast<int64_t>(bytes.size())) == static_cast<int64_t>(bytes.size());
  f.Close();
  return ok;
}

int Encode(const std::string& in, const std::string& out) {
  std::string file;
  if (!plat::ReadWholeFile(in.c_str(), &file)) {
    std::fprintf(stderr, "kg: cannot read %s\n", in.c_str());
    return 1;
  }
  plat::DecodedImage image;
  if (plat::DecodeImageFromMemory(file.data(), file.size(), &image) != plat::kGfxOk) {
    std::fprintf(stderr, "kg: %s is not a picture this tool can read\n", in.c_str());
    return 1;
  }
  const std::string kg = EncodeKG(image.info.width, image.info.height, image.pixels.data());
  if (kg.empty()) {
    std::fprintf(stderr, "kg: %s is too large for a KG picture (at most 65535 pixels each way)\n", in.c_str());
    return 1;
  }
  if (!WriteFile(out, kg)) {
    std::fprintf(stderr, "kg: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int Decode(const std::string& in, const std::string& out) {
  std::string file;
  if (!plat::ReadWholeFile(in.c_str(), &file)) {
    std::fprintf(stderr, "kg: cannot read %s\n", in.c_str());
    return 1;
  }
  CKG kg;
  if (!kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size())) {
    std::fprintf(stderr, "kg: %s is not a valid KG picture\n", in.c_str());
    return 1;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
  kg.Decode(pixels.data());
  std::string png;
  if (!plat::WritePng(kg.GetWidth(), kg.GetHeight(), pixels.data(), &png) || !WriteFile(out, png)) {
    std::fprintf(stderr, "kg: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
  if (args.size() == 3 && args[0] == "decode") return Decode(args[1], args[2]);
  std::fprintf(stderr, "usage: morvane-tool kg encode IN.png OUT.kg | kg decode IN.kg OUT.png\n");
  return 2;
}

const MorvaneToolCommand kCommand("kg", "kg encode IN.png OUT.kg | kg decode IN.kg OUT.png", Run);

}  // namespace

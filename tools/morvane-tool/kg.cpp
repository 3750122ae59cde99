// morvane-tool kg: turns pictures with alpha into KG files and KG files back into PNG.
#include <string>
#include <vector>

#include "command.h"
#include "media/graphics/kg_encoder.h"
#include "media/graphics/kg_image.h"
#include "platform/image/image_file.h"
#include "tools/tool_io.h"

namespace {

constexpr char kName[] = "kg";
// This text is used both in main's command list and, after the "usage: morvane-tool " prefix, in
// the help and usage errors.
constexpr char kUsage[] = "kg encode IN.png OUT.kg | kg decode IN.kg OUT.png";
// A KG or PNG picture this tool makes or reads stays far below this; a larger input is not one.
constexpr uint64_t kMaxPictureFile = 256u << 20;

// The input can be any format plat::DecodeImageFromMemory accepts, not only PNG. Its decoded
// pixels go straight to EncodeKG with the image's width and height.
int Encode(const std::string& in, const std::string& out) {
  std::string file, error;
  if (!tool::ReadInput(in, kMaxPictureFile, "a picture", &file, &error)) return tool::Fail(kName, error);
  plat::DecodedImage image;
  if (plat::DecodeImageFromMemory(file.data(), file.size(), &image) != plat::kGfxOk) {
    return tool::Fail(kName, tool::Printable(in) + " is not a picture this tool can read");
  }
  const std::string kg = EncodeKG(image.info.width, image.info.height, image.pixels.data());
  // EncodeKG signals a size it cannot store by returning an empty string, so an empty result is
  // reported as an oversized picture.
  if (kg.empty())
    return tool::Fail(kName, tool::Printable(in) + " is too large for a KG picture (at most 65535 pixels each way)");
  if (!tool::WriteOutput(out, kg, &error)) return tool::Fail(kName, error);
  return tool::kExitOk;
}

// LoadFromMemory must succeed before GetWidth, GetHeight and Decode are used; a rejected file
// stops here.
int Decode(const std::string& in, const std::string& out) {
  std::string file, error;
  if (!tool::ReadInput(in, kMaxPictureFile, "a KG picture", &file, &error)) return tool::Fail(kName, error);
  CKG kg;
  if (!kg.LoadFromMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size())) {
    return tool::Fail(kName, tool::Printable(in) + " is not a valid KG picture");
  }
  // Casting to size_t before multiplying keeps the pixel count from wrapping in a narrower type;
  // for example, 65535 × 65535 = 4,294,836,225.
  std::vector<uint32_t> pixels(static_cast<size_t>(kg.GetWidth()) * kg.GetHeight());
  // Decode fills the buffer with width × height 32-bit pixels in the layout WritePng takes.
  kg.Decode(pixels.data());
  std::string png;
  if (!plat::WritePng(kg.GetWidth(), kg.GetHeight(), pixels.data(), &png)) {
    return tool::Fail(kName, "cannot make a PNG picture of " + tool::Printable(in));
  }
  if (!tool::WriteOutput(out, png, &error)) return tool::Fail(kName, error);
  return tool::kExitOk;
}

int Run(const std::vector<std::string>& args) {
  if (tool::AsksForHelp(args)) return tool::Help(kName, std::string("usage: morvane-tool ") + kUsage);
  if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
  if (args.size() == 3 && args[0] == "decode") return Decode(args[1], args[2]);
  // A missing subcommand, an unknown one or a wrong argument count all get the same usage error.
  return tool::UsageError(kName, std::string("usage: morvane-tool ") + kUsage);
}

const MorvaneToolCommand kCommand(kName, kUsage, Run);

}  // namespace

// The picture loaders: a picture named by id (picture table) or by file into one of the seven
// surface layers or the fifty texture slots. Each waits for the render thread first, since it may
// be drawing from the holder being replaced. Number and kind errors are shown; read and decode
// failures only go to the log.
#include <cstdio>
#include <string>
#include <vector>

#include "base/path_utils.h"
#include "engine/app/morvane.h"
#include "engine/data/picture_texts.h"

namespace {

constexpr int32_t kPictureIdCount = 8000;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// An archive of the install folder by full path.
std::string InstallArchive(const std::string& install, const char* archive) {
  std::vector<char> path(install.size() + std::char_traits<char>::length(archive) + 2);
  if (PathJoin(path.data(), path.size(), install.c_str(), archive) == nullptr) return archive;
  return path.data();
}

}  // namespace

// CDD9Surface::Load into `surface`; when the card is full, once more after the character cache is
// emptied and then in system memory.
bool CMorvane::LoadSurfaceWithRetry(CDD9Surface* surface, const char* file, const char* archive) {
  const plat::Format format = graphics_.d3d.GetBackBufferFormat();
  if (surface->Load(&graphics_.d3d, format, file, archive, false)) return true;
  // Only a full card is worth a second try: the character cache gives its pictures up first,
  // and system memory is the last resort.
  if (graphics_.d3d.GetLastResult() != plat::kGfxErrOutOfVideoMemory) return false;
  graphics_.kg_manager.FreeAll();
  if (surface->Load(&graphics_.d3d, format, file, archive, false)) return true;
  return surface->Load(&graphics_.d3d, format, file, archive, true);
}

// Picture ids 0..7999 name picture-table entries; LoadCG also takes kBackgroundBlack and
// kBackgroundWhite. A null archive means "chip.fpk", an empty one a plain file. The loaders answer
// false after the box (numbers, kinds) or the log line (reading, decoding).
bool CMorvane::LoadCG(int32_t id, int32_t layer) {
  WaitRenderIdle();
  ResetViewport();
  if (id == kBackgroundBlack || id == kBackgroundWhite) {
    CDD9Surface* surface = GetSurface(layer);
    if (surface == nullptr) {
      ScriptError(picture_texts::kCgRange, id, layer);
      return false;
    }
    surface->Release();
    const plat::Format format = graphics_.d3d.GetBackBufferFormat();
    if (!surface->Create(&graphics_.d3d, kScreenWidth, kScreenHeight, format, false) &&
        !surface->Create(&graphics_.d3d, kScreenWidth, kScreenHeight, format, true)) {
      return false;
    }
    return surface->Fill(id == kBackgroundWhite ? kWhite : kBlack, nullptr);
  }
  if (id < 0 || id >= kPictureIdCount || layer < 0 || layer >= kSurfaceCount) {
    ScriptError(picture_texts::kCgRange, id, layer);
    return false;
  }
  // Marked before the kind is known: a picture the reader was meant to see counts as seen.
  scenario_.persistent_cells.Set(PersistentCells::kSeenBase + id, 1);
  const ResourceEntry& entry = scenario_.resource_tables.pictures[id];
  if (entry.kind == RESOURCE_EMPTY) {
    ScriptError(picture_texts::kNotPicture, id);
    return false;
  }
  if (entry.kind == RESOURCE_KG) {
    ScriptError(picture_texts::kCgIsKg, id);
    return false;
  }
  if (entry.kind != RESOURCE_CG) return false;
  const std::string archive = InstallArchive(scenario_.ini_config.install_folder, picture_texts::kPictureArchive);
  if (!LoadSurfaceWithRetry(&graphics_.surfaces[layer], entry.name.GetString(), archive.c_str())) {
    char text[400];
    std::snprintf(text, sizeof text, picture_texts::kCgLoadFailed, id, entry.name.GetString(), archive.c_str());
    DebugLog(text);
    return false;
  }
  return true;
}

bool CMorvane::LoadKG(int32_t id, int32_t slot) {
  WaitRenderIdle();
  if (id < 0 || id >= kPictureIdCount || slot < 0 || slot >= kTextureCount) {
    ScriptError(picture_texts::kKgRange, id, slot);
    return false;
  }
  const ResourceEntry& entry = scenario_.resource_tables.pictures[id];
  if (entry.kind == RESOURCE_EMPTY) {
    ScriptError(picture_texts::kNotPicture, id);
    return false;
  }
  const std::string archive = InstallArchive(scenario_.ini_config.install_folder, picture_texts::kPictureArchive);
  CDD9Texture& texture = graphics_.textures[slot];
  bool ok = false;
  if (entry.kind == RESOURCE_KG) {
    ok = texture.LoadKG(&graphics_.d3d, entry.name.GetString(), archive.c_str(), false);
  } else if (entry.kind == RESOURCE_CG) {
    ok = texture.LoadImageFile(&graphics_.d3d, entry.name.GetString(), archive.c_str(), 0xFFFF00, false);
  }
  if (!ok) {
    char text[400];
    std::snprintf(text, sizeof text, picture_texts::kKgLoadFailed, id, entry.name.GetString(), archive.c_str());
    DebugLog(text);
  }
  return ok;
}

bool CMorvane::LoadTexture(const char* file, int32_t slot, const char* archive) {
  WaitRenderIdle();
  if (file == nullptr || slot < 0 || slot >= kTextureCount) {
    ScriptError(picture_texts::kTextureRange, slot, kTextureCount);
    return false;
  }
  if (archive == nullptr) archive = picture_texts::kPartsArchive;
  if (!graphics_.textures[slot].LoadKG(&graphics_.d3d, file, archive, false)) {
    char text[400];
    std::snprintf(text, sizeof text, picture_texts::kTextureLoadFailed, file, archive);
    DebugLog(text);
    return false;
  }
  return true;
}

bool CMorvane::LoadSurface(const char* file, int32_t layer, const char* archive) {
  WaitRenderIdle();
  ResetViewport();
  if (layer < 0 || layer >= kSurfaceCount) {
    ScriptError(picture_texts::kSurfaceRange, layer, kSurfaceCount);
    return false;
  }
  if (archive == nullptr) archive = picture_texts::kPartsArchive;
  if (file == nullptr || !LoadSurfaceWithRetry(&graphics_.surfaces[layer], file, archive)) {
    char text[400];
    std::snprintf(text, sizeof text, picture_texts::kCgLoadFailed, layer, file != nullptr ? file : "", archive);
    DebugLog(text);
    return false;
  }
  return true;
}

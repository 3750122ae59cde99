// The start-up step that reads the resource tables into the application object.
#include "engine/app/morvane.h"
#include "engine/data/picture_texts.h"

bool CMorvane::LoadFileTables() {
  const bool read = resource_tables_.Load("data.fpk", ini_config_.useima);
  kg_manager_.SetPackName(CQVString(picture_texts::kCharacterArchive));
  return read;
}

const char* CMorvane::GetBmpFileName(int32_t id) const {
  if (id < 0 || id >= kPictureTableSize) return nullptr;
  return resource_tables_.pictures[id].name.GetString();
}

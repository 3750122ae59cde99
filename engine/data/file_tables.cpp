// The start-up step that reads the resource tables into the application object.
#include "engine/app/morvane.h"
#include "engine/data/picture_texts.h"

bool CMorvane::LoadFileTables() {
  const bool read = scenario_.resource_tables.Load(resource_texts::kTableArchive, scenario_.ini_config.useima);
  graphics_.kg_manager.SetPackName(CQVString(picture_texts::kCharacterArchive));
  return read;
}

// Name of picture id (empty for an undefined one), null outside 0..7999.
const char* CMorvane::GetBmpFileName(int32_t id) const {
  if (id < 0 || id >= kPictureTableSize) return nullptr;
  return scenario_.resource_tables.pictures[id].name.GetString();
}

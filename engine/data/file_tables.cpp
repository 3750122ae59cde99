// The start-up step that reads the resource tables into the application object.
#include "engine/app/morvane.h"

bool CMorvane::LoadFileTables() {
  const bool read = resource_tables_.Load("data.fpk", ini_config_.useima);
  // The texture cache is told to read its KG pictures from "kg.fpk" here once it joins.
  return read;
}

const char* CMorvane::GetBmpFileName(int32_t id) const {
  if (id < 0 || id >= kPictureTableSize) return nullptr;
  return resource_tables_.pictures[id].name.GetString();
}

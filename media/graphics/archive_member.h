// Reads one whole member of an archive (or a loose file when the archive is null) for the picture
// loaders.
#pragma once

#include <cstdint>
#include <vector>

// Largest picture file the loaders accept.
constexpr int32_t kMaxPictureFileBytes = 256 << 20;

// False when the archive or the member cannot be opened, the member is empty or larger than
// kMaxPictureFileBytes, or fewer bytes arrive than the member holds.
bool ReadArchiveMember(const char* member, const char* archive, std::vector<uint8_t>* out);

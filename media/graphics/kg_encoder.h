// Writes KG pictures: rows of runs of equal alpha, transparent runs without colour bytes.
#pragma once

#include <cstdint>
#include <string>

// Encodes width x height 0xAARRGGBB pixels (1..65535 each way); the colour of fully transparent
// pixels is not kept. Empty on bad sizes.
std::string EncodeKG(uint32_t width, uint32_t height, const uint32_t* pixels);

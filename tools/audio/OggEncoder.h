#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Mono samples -> an Ogg Vorbis file (variable bit rate at `quality`, -0.1 to 1). The stream's
// serial number is given, so the same samples give the same bytes.
namespace content {

std::vector<unsigned char> encodeOggVorbis(const std::vector<float>& samples, int rate, float quality, uint32_t serial);

}  // namespace content

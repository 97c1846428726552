#pragma once

// The program's pictures and icon, embedded by the build under their neutral ids.

#include <cstddef>
#include <cstdint>

namespace rt::web {

struct EmbeddedPicture {
    const char* id;
    const char* type; // the file's media type
    const uint8_t* data;
    std::size_t size;
};

// The pictures in a fixed order: a picture's index is its place here.
extern const EmbeddedPicture kPictures[];
extern const std::size_t kPictureCount;

}

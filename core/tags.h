#pragma once
// Tag names the tool library looks objects up by.

#include <string>

namespace Common {

struct Tags {
    static inline const std::string MainCamera = "MainCamera";
};

}  // namespace Common

namespace Assets::Scripts::Common {

struct Tags {
    static inline const std::string MainCamera = "MainCamera";
};

}  // namespace Assets::Scripts::Common

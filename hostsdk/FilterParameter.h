#pragma once

#include <cstdint>

// The filter's one stored setting. The host keeps it in the first four bytes of an 8-byte blob;
// a new instance starts with the plug-in version word.
struct CVideoFilterParameter {
    static constexpr std::int32_t kNewInstance = 0x10000;
    std::int32_t value = kNewInstance;
};

// The part of a filter object that holds its parameter. Plug-in code that reaches the object
// through IID_CVideoFilter finds its parameter here, whatever the object's full class.
template <class Parameter>
struct CtsParameterStore {
    Parameter parameter;
};

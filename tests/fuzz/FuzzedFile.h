#pragma once

// The fuzzer's bytes as a clip file the readers read through their one cursor, opened and with
// the cursor at its start, as a refresh finds it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ClipSession.h"
#include "core/ClipSource.h"

namespace lumetrak::fuzz {

struct FuzzedFile {
    FuzzedFile(const std::uint8_t* data, std::size_t size)
        : source(std::vector<std::uint8_t>(data, data + size)), session(source)
    {
        session.reader.Open();
    }

    MemoryClipSource source;
    ClipSession session;
};

}  // namespace lumetrak::fuzz

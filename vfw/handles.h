#pragma once

// The objects behind PAVIFILE and PAVISTREAM.

#include "vfw/avi_writer.h"
#include "vfw/stream_data.h"

#include <memory>
#include <vector>

namespace vfw {

class AviFile
{
public:
    unsigned long references = 1;
    std::vector<std::shared_ptr<StreamData>> streams;
    std::unique_ptr<AviWriter> writer; // set when opened for writing
};

class AviStream
{
public:
    unsigned long references = 1;
    // Streams got from a file hold a reference to it; editable streams hold only the data.
    PAVIFILE file = nullptr;
    std::shared_ptr<StreamData> data;
    std::size_t writerIndex = 0;

    bool writable() const { return file && file->writer; }
};

} // namespace vfw

#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>
#include <vector>

// Header flags of a block.
constexpr std::uint32_t WHDR_DONE = 0x01;
constexpr std::uint32_t WHDR_PREPARED = 0x02;
constexpr std::uint32_t WHDR_INQUEUE = 0x10;

struct WaveHeader
{
    std::uint8_t *lpData = nullptr;
    std::uint32_t dwBufferLength = 0; // room, then the bytes to play
    void *dwUser = nullptr;
    std::uint32_t dwFlags = 0;
    std::uint64_t device = 0; // serial of the device it was prepared on; 0 when not prepared
};

// A block of sound: its header and the data area the header points to.
struct WaveBlock
{
    explicit WaveBlock(std::uint32_t size)
        : data(size)
    {
        header.lpData = data.data();
        header.dwBufferLength = size;
    }
    WaveHeader header;
    std::vector<std::uint8_t> data;
};

// A block the device has finished, handed back on the thread of its receiver. A block whose
// event is never delivered (the receiver is gone) is released with the event.
class WaveDoneEvent : public QEvent
{
public:
    static inline const Type EventType = static_cast<Type>(registerEventType());

    explicit WaveDoneEvent(std::unique_ptr<WaveBlock> block)
        : QEvent(EventType)
        , block(std::move(block))
    { }
    std::unique_ptr<WaveBlock> takeBlock() { return std::move(block); }

private:
    std::unique_ptr<WaveBlock> block;
};

#pragma once

#include "Vst3Sdk.h"

#include <atomic>

/**
    An IBStream over bytes in memory, for handing a plug-in a state or taking one from it, with
    the ways hosts' streams differ: whether it tells its size (ISizeableStream, as a host's memory
    stream does) and how many bytes one read may give at most (file and network streams give less
    than asked). Writes append at the cursor.
*/
class Vst3ByteStream final : public Steinberg::IBStream,
                             public Steinberg::ISizeableStream
{
public:
    struct Behaviour
    {
        bool tellsItsSize = true;
        Steinberg::int32 maxBytesPerRead = std::numeric_limits<Steinberg::int32>::max();
    };

    /** A stream holding a copy of the bytes, created with one reference that the IPtr takes over. */
    static Steinberg::IPtr<Vst3ByteStream> create (const juce::MemoryBlock& bytes, Behaviour behaviour);

    static Steinberg::IPtr<Vst3ByteStream> create (const juce::MemoryBlock& bytes = {})   { return create (bytes, Behaviour()); }

    const juce::MemoryBlock& getBytes() const noexcept   { return bytes; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    Vst3ByteStream (const juce::MemoryBlock& initialBytes, Behaviour b) : bytes (initialBytes), behaviour (b) {}
    virtual ~Vst3ByteStream() = default;

    juce::MemoryBlock bytes;
    Behaviour behaviour;
    Steinberg::int64 cursor = 0;
    std::atomic<int> refCount { 1 };
};

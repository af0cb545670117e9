/*
 * Implements a reference-counted IBStream over a juce::MemoryBlock, with one cursor shared by
 * read, write, seek and tell. Reads are capped by the Behaviour's per-read maximum. Writes
 * overwrite the block from the cursor or grow it. ISizeableStream is offered only when the
 * Behaviour says the stream tells its size.
 */
#include "Vst3ByteStream.h"

using namespace Steinberg;

IPtr<Vst3ByteStream> Vst3ByteStream::create (const juce::MemoryBlock& bytes, Behaviour behaviour)
{
    // The object starts with one reference, and owned() adopts it without adding another, so the
    // returned IPtr holds the only reference.
    return owned (new Vst3ByteStream (bytes, behaviour));
}

tresult PLUGIN_API Vst3ByteStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = juce::jmax ((int64) 0, (int64) bytes.getSize() - cursor);
    // count is the least of what is asked, what remains and the per-read cap. With 100 bytes,
    // cursor 90, cap 4 and 16 asked, it is 4; a negative request or a cursor past the end gives 0.
    const auto count = (int32) juce::jlimit ((int64) 0, juce::jmin (available, (int64) behaviour.maxBytesPerRead), (int64) numBytes);

    if (count > 0)
        std::memcpy (buffer, juce::addBytesToPointer (bytes.getData(), cursor), (size_t) count);

    cursor += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;

    // Asking for bytes at the end gives kResultFalse with 0 read, while a request for 0 bytes
    // still succeeds.
    return numBytes > 0 && count == 0 ? kResultFalse : kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (buffer == nullptr || numBytes < 0)
        return kInvalidArgument;

    const auto end = (size_t) cursor + (size_t) numBytes;

    // A cursor that seek moved past the end leaves a gap, which setSize fills with zeros before
    // the copy.
    if (end > bytes.getSize())
        bytes.setSize (end, true);

    std::memcpy (juce::addBytesToPointer (bytes.getData(), cursor), buffer, (size_t) numBytes);
    cursor = (int64) end;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::seek (int64 pos, int32 mode, int64* result)
{
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? cursor : (int64) bytes.getSize();

    // Targets beyond the end are allowed. Only a negative result or an unknown mode is refused,
    // and then the cursor stays where it was.
    if ((mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd) || base + pos < 0)
        return kInvalidArgument;

    cursor = base + pos;

    if (result != nullptr)
        *result = cursor;

    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = cursor;
    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::getStreamSize (int64& size)
{
    size = (int64) bytes.getSize();
    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::setStreamSize (int64 size)
{
    if (size < 0)
        return kInvalidArgument;

    // Growing pads with zeros, and the cursor is not moved, so after shrinking it may lie past the
    // end.
    bytes.setSize ((size_t) size, true);
    return kResultOk;
}

tresult PLUGIN_API Vst3ByteStream::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        addRef();
        *object = static_cast<IBStream*> (this);
        return kResultOk;
    }

    // A stream that does not tell its size is read to its end, as a host's file stream may be.
    if (behaviour.tellsItsSize && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
    {
        addRef();
        *object = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API Vst3ByteStream::addRef()
{
    return (uint32) ++refCount;
}

uint32 PLUGIN_API Vst3ByteStream::release()
{
    const auto remaining = --refCount;

    if (remaining == 0)
        delete this;

    return (uint32) remaining;
}

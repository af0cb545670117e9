/*
 * Turns a WAV or AIFF file into a float buffer, writes a buffer as 24-bit WAV, and converts
 * buffers between sample rates. read() opens the file and has AudioFileLayout parse the header. It
 * then checks the channel count and length, reads the data in blocks of about 64 KiB, and decodes
 * each sample with decodeSample using the layout's coding, byte order and slot width. writeWav
 * hands the stream to JUCE's WAV writer, and resample runs one Lagrange interpolator per channel
 * into a buffer sized by resampledLength.
 */
#include "AudioFiles.h"

#include "AudioFileLayout.h"
#include "InputFile.h"
#include "UserPaths.h"

namespace AudioFiles
{
namespace
{
    using Layout = AudioFileLayout;

    /** One sample as a float in [-1, 1): integers by their full slot, so that fewer significant
        bits (which sit at the top of the slot) keep their scale. */
    float decodeSample (const juce::uint8* bytes, const Layout& layout)
    {
        const auto numBytes = layout.bytesPerSample;
        juce::uint64 value = 0;

        // Builds the slot as one integer with the most significant byte first, whatever the file's
        // byte order: little-endian bytes 0x01 0x02 0x03 give 0x030201.
        for (int i = 0; i < numBytes; ++i)
            value = (value << 8) | bytes[layout.bigEndian ? i : numBytes - 1 - i];

        if (layout.coding == Layout::Coding::floatingPoint)
        {
            // Eight-byte float slots are copied bit for bit into a double, then narrowed to float.
            if (numBytes == 8)
            {
                double number;
                std::memcpy (&number, &value, sizeof (number));
                return (float) number;
            }

            // Any other float width is read from the low 32 bits.
            const auto bits = (juce::uint32) value;
            float number;
            std::memcpy (&number, &bits, sizeof (number));
            return number;
        }

        // Moves the slot to the top of 32 bits so every width shares one scale: a 3-byte 0x400000
        // becomes 0x40000000, which decodes to 0.5.
        auto top = (juce::uint32) (value << (32 - 8 * numBytes));

        // Unsigned samples centre on half scale, so flipping the top bit moves 0x80... to zero and
        // 0x00... to the most negative value.
        if (layout.coding == Layout::Coding::unsignedInteger)
            top ^= 0x80000000u;

        // Dividing by 2^31 maps 0x80000000 to -1.0 and 0x7FFFFFFF to just under 1.0.
        return (float) ((double) (juce::int32) top / 2147483648.0);
    }
}

bool read (const std::filesystem::path& path, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    const auto name = UserPaths::describe (path);
    InputFile file;
    Layout layout;
    juce::String reason;

    // open writes its own message into error, so nothing is added here.
    if (! file.open (path, error))
        return false;

    if (! Layout::read (file, layout, reason))
    {
        error = name + " " + reason;
        return false;
    }

    if (layout.numChannels > 2)
    {
        error = name + " has " + juce::String (layout.numChannels) + " channels: Vantrel takes mono or stereo (1 or 2 channels)";
        return false;
    }

    // A data chunk shorter than one frame is refused here rather than returned as an empty buffer.
    if (layout.numFrames < 1)
    {
        error = name + " holds no audio: its data is shorter than one frame";
        return false;
    }

    // AudioBuffer sizes are int, so a longer file cannot be held.
    if (layout.numFrames > std::numeric_limits<int>::max())
    {
        error = name + " is too long";
        return false;
    }

    audio.setSize (layout.numChannels, (int) layout.numFrames);

    // About 64 KiB of whole frames per read, at least one: stereo 24-bit (6 bytes a frame) gives
    // 65536 / 6 = 10922 frames, 65532 bytes.
    const auto framesPerBlock = juce::jmax (1, (1 << 16) / layout.bytesPerFrame);
    juce::HeapBlock<juce::uint8> block ((size_t) framesPerBlock * (size_t) layout.bytesPerFrame);

    for (int start = 0; start < audio.getNumSamples(); start += framesPerBlock)
    {
        const auto numFrames = juce::jmin (framesPerBlock, audio.getNumSamples() - start);
        const auto numBytes = (juce::int64) numFrames * layout.bytesPerFrame;

        // The file may have been cut since its size was read.
        if (file.read (layout.dataStart + (juce::int64) start * layout.bytesPerFrame, block, (size_t) numBytes) != numBytes)
        {
            error = name + " is damaged: it ends before the audio its header announces";
            return false;
        }

        // Samples in a frame are interleaved by channel, so each channel's slot starts channel *
        // bytesPerSample into the frame.
        for (int frame = 0; frame < numFrames; ++frame)
            for (int channel = 0; channel < layout.numChannels; ++channel)
                audio.setSample (channel, start + frame,
                                 decodeSample (block + frame * layout.bytesPerFrame + channel * layout.bytesPerSample, layout));
    }

    sampleRate = layout.sampleRate;
    return true;
}

bool writeWav (std::unique_ptr<juce::OutputStream> stream, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(),
                                                                          24, {}, 0));

    if (writer == nullptr)
        return false;

    // The writer now owns the stream, so it is released here and not before; if no writer is made,
    // the unique_ptr still deletes the stream.
    stream.release();

    // The writer puts the header, with the final length, at the start of the file when it goes.
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    return true;
}

juce::int64 resampledLength (int numSamples, double fromRate, double toRate)
{
    // Rounds up so no input time is lost, in double so large counts cannot overflow: 10 samples
    // from 44100 to 48000 Hz gives ceil(10.88) = 11.
    return (juce::int64) std::ceil ((double) numSamples * toRate / fromRate);
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    // Input samples consumed per output sample: 96000 to 48000 Hz gives 2.0.
    const auto ratio = fromRate / toRate;
    const auto length = (int) resampledLength (audio.getNumSamples(), fromRate, toRate);
    juce::AudioBuffer<float> result (audio.getNumChannels(), length);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        // Produces length outputs from the input's samples, with 0 meaning no wrap-around at the
        // input's end.
        interpolator.process (ratio, audio.getReadPointer (channel), result.getWritePointer (channel),
                              length, audio.getNumSamples(), 0);
    }

    return result;
}
}

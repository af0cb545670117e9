#include "AudioFiles.h"

namespace AudioFiles
{
namespace
{
    /** Passes a file's bytes on and notes whether a read came back short. JUCE's readers fill
        what a file lacks with silence, so this is how a file cut short shows. */
    class ShortReadWatch final : public juce::InputStream
    {
    public:
        explicit ShortReadWatch (std::unique_ptr<juce::InputStream> sourceToUse)
            : source (std::move (sourceToUse)) {}

        int read (void* destination, int numBytes) override
        {
            const auto bytesRead = source->read (destination, numBytes);
            shortRead = shortRead || bytesRead < numBytes;
            return bytesRead;
        }

        juce::int64 getTotalLength() override           { return source->getTotalLength(); }
        bool isExhausted() override                     { return source->isExhausted(); }
        juce::int64 getPosition() override              { return source->getPosition(); }
        bool setPosition (juce::int64 position) override { return source->setPosition (position); }

        bool shortRead = false;

    private:
        std::unique_ptr<juce::InputStream> source;
    };
}

bool read (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto stream = file.createInputStream();
    const auto fileSize = stream != nullptr ? stream->getTotalLength() : juce::int64 { 0 };
    auto* watch = stream != nullptr ? new ShortReadWatch (std::move (stream)) : nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (watch)));

    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + " (WAV or AIFF expected)";
        return false;
    }

    if (reader->numChannels < 1 || reader->lengthInSamples < 1)
    {
        error = file.getFullPathName() + " holds no audio";
        return false;
    }

    if (reader->numChannels > 2)
    {
        error = file.getFullPathName() + " has " + juce::String (reader->numChannels)
              + " channels: Vantrel takes mono or stereo (1 or 2 channels)";
        return false;
    }

    // The header's length is checked against the file's size before any memory is taken for it.
    const auto bytesPerFrame = juce::jmax (1, (int) reader->numChannels * (int) reader->bitsPerSample / 8);

    if (reader->lengthInSamples > fileSize / bytesPerFrame)
    {
        error = file.getFullPathName() + " is damaged: its header announces more audio than the file holds";
        return false;
    }

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = file.getFullPathName() + " is too long";
        return false;
    }

    watch->shortRead = false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);

    if (watch->shortRead)
    {
        error = file.getFullPathName() + " is damaged: it ends before the audio its header announces";
        return false;
    }

    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
    {
        error = "the file cannot be created";
        return false;
    }

    juce::WavAudioFormat wav;
    auto* const output = stream.get();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output, sampleRate,
                                                                          (unsigned int) audio.getNumChannels(),
                                                                          24, {}, 0));

    if (writer == nullptr)
    {
        error = "no WAV file can be written at " + juce::String (sampleRate) + " Hz";
        return false;
    }

    stream.release();

    // The header goes out on flush; a full disk or a size limit shows in the stream's status.
    auto written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) && writer->flush();
    output->flush();
    written = written && output->getStatus().wasOk();

    if (! written)
    {
        error = "the data could not be written (disk full or a file-size limit?)";
        return false;
    }

    return true;
}

juce::int64 resampledLength (int numSamples, double fromRate, double toRate)
{
    return (juce::int64) std::ceil ((double) numSamples * toRate / fromRate);
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    const auto ratio = fromRate / toRate;
    const auto length = (int) resampledLength (audio.getNumSamples(), fromRate, toRate);
    juce::AudioBuffer<float> result (audio.getNumChannels(), length);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        juce::LagrangeInterpolator interpolator;
        interpolator.process (ratio, audio.getReadPointer (channel), result.getWritePointer (channel),
                              length, audio.getNumSamples(), 0);
    }

    return result;
}
}

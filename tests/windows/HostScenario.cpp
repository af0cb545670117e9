/*
 * Runs the built plug-in through fixed playback situations and gathers what it shows a host as
 * named records: text, saved-state bytes and rendered audio. run describes the plug-in once, and
 * then each situation loads a new instance, sets its parameters, saves its state and plays a
 * deterministic input. A second instance restored from that state must save the same bytes and
 * play bit-identical audio. write and read turn records into a versioned byte stream, and compare
 * reports each difference against expected records, allowing a tolerance for audio. Problems are
 * collected as text and do not stop the run.
 */
#include "HostScenario.h"

#include "hostkit/PluginHost.h"
#include "../support/SampleChecks.h"

#include <cmath>
#include <cstring>

namespace HostScenario
{
using SampleChecks::allFinite;

namespace
{
    // The rate and maximum block size that every instance is loaded and prepared with; each
    // situation's block size stays at or below 512.
    constexpr double sampleRate = 48000.0;
    constexpr int maximumBlockSize = 512;

    /** Parameter settings as normalised values, so that no text conversion is involved. */
    struct Setting
    {
        const char* parameterName;
        float normalisedValue;
    };

    /** A stretch of playback under one transport state. */
    struct Stretch
    {
        int numSamples;
        bool playing;
        double bpm;
    };

    struct Situation
    {
        const char* name;
        juce::AudioChannelSet layout;
        int blockSize;
        std::vector<Setting> settings;
        std::vector<Stretch> stretches;
    };

    // The lengths are 96000, 105600 and 30000 samples at 48 kHz, and block sizes such as 441 and
    // 100 do not divide them evenly, so the renderer also gets a short last block.
    std::vector<Situation> situations()
    {
        return {
            { "stereo free time, playing at 120 BPM", juce::AudioChannelSet::stereo(), 512,
              { { "Sync", 0.0f }, { "Time Free", 0.3f }, { "Filter", 0.6f }, { "Mix", 0.75f } },
              { { 96000, true, 120.0 } } },
            { "stereo synced, tempo change and a stop", juce::AudioChannelSet::stereo(), 441,
              { { "Sync", 1.0f }, { "Time BPM", 0.5f }, { "Filter", 0.4f }, { "Mix", 1.0f } },
              { { 48000, true, 97.0 }, { 9600, false, 97.0 }, { 48000, true, 140.0 } } },
            { "mono free time, odd blocks", juce::AudioChannelSet::mono(), 100,
              { { "Sync", 0.0f }, { "Time Free", 0.05f }, { "Filter", 1.0f }, { "Mix", 0.5f } },
              { { 30000, true, 120.0 } } },
        };
    }

    /** Input made from integers only (a linear congruential generator and a slow ramp), so that it
        is bit for bit the same on every platform whatever its maths library. */
    juce::AudioBuffer<float> makeInput (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> input (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // Each channel starts the generator from its own seed, 12345 plus 977 per channel, so
            // the channels differ.
            auto state = (juce::uint32) (12345 + 977 * channel);

            for (int i = 0; i < numSamples; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // The top 16 bits give noise in [-0.5, 0.5); with the ramp, which climbs from -0.5
                // over 4800 samples, every sample stays within 0.375 of zero.
                const auto noise = (float) (int) (state >> 16) / 65536.0f - 0.5f;
                const auto ramp = (float) (i % 4800) / 4800.0f - 0.5f;
                input.setSample (channel, i, 0.25f * noise + 0.5f * ramp);
            }
        }

        return input;
    }

    Record bytesRecord (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return { name, false, bytes };
    }

    Record textRecord (const juce::String& name, const juce::String& text)
    {
        return bytesRecord (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    // Samples go channel after channel as 4-byte floats, which is why describeAudioDifference
    // divides sizes by 4.
    Record audioRecord (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        juce::MemoryOutputStream out;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                out.writeFloat (audio.getSample (channel, i));

        return { name, true, out.getMemoryBlock() };
    }

    juce::String describe (const juce::PluginDescription& description, juce::AudioPluginInstance& instance)
    {
        juce::StringArray lines;
        lines.add ("name " + description.name);
        lines.add ("descriptive name " + description.descriptiveName);
        lines.add ("manufacturer " + description.manufacturerName);
        lines.add ("version " + description.version);
        lines.add ("category " + description.category);
        lines.add ("format " + description.pluginFormatName);
        lines.add ("instrument " + juce::String ((int) description.isInstrument));
        lines.add ("unique id " + juce::String::toHexString (description.uniqueId));
        lines.add ("inputs " + juce::String (description.numInputChannels));
        lines.add ("outputs " + juce::String (description.numOutputChannels));
        lines.add ("latency " + juce::String (instance.getLatencySamples()));
        lines.add ("tail " + juce::String (instance.getTailLengthSeconds()));
        lines.add ("accepts midi " + juce::String ((int) instance.acceptsMidi()));
        lines.add ("produces midi " + juce::String ((int) instance.producesMidi()));
        lines.add ("programs " + juce::String (instance.getNumPrograms()));
        return lines.joinIntoString ("\n");
    }

    // Nine significant digits plus the raw bits make any change to a float show, even one that
    // rounds to the same printed text.
    juce::String exactly (float value)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return juce::String (value, 9) + " (" + juce::String::toHexString ((int) bits) + ")";
    }

    juce::String describeParameters (juce::AudioPluginInstance& instance)
    {
        juce::StringArray lines;

        for (auto* parameter : instance.getParameters())
        {
            lines.add (parameter->getName (1024) + " [" + parameter->getLabel() + "] steps "
                       + juce::String (parameter->getNumSteps())
                       + " discrete " + juce::String ((int) parameter->isDiscrete())
                       + " boolean " + juce::String ((int) parameter->isBoolean())
                       + " automatable " + juce::String ((int) parameter->isAutomatable())
                       + " default " + exactly (parameter->getDefaultValue())
                       + " value " + exactly (parameter->getValue())
                       + " text " + parameter->getCurrentValueAsText());

            // Texts at seven fixed normalised positions record each parameter's value-to-text
            // function.
            for (auto value : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
                lines.add ("  at " + juce::String (value) + ": " + parameter->getText (value, 1024));
        }

        return lines.joinIntoString ("\n");
    }

    // Each stretch sets the play head's transport and tempo, cuts its part of the input and
    // renders it in the situation's block size; the input must be as long as the stretches
    // together.
    juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, const Situation& situation,
                                   const juce::AudioBuffer<float>& input)
    {
        ManualPlayHead playHead;
        juce::AudioBuffer<float> output (instance.getTotalNumOutputChannels(), input.getNumSamples());
        int start = 0;

        for (const auto& stretch : situation.stretches)
        {
            playHead.setPlaying (stretch.playing);
            playHead.setBpm (stretch.bpm);

            juce::AudioBuffer<float> part (input.getNumChannels(), stretch.numSamples);

            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                part.copyFrom (channel, 0, input, channel, start, stretch.numSamples);

            const auto processed = PluginHost::render (instance, playHead, part, situation.blockSize);

            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                output.copyFrom (channel, start, processed, channel, 0, stretch.numSamples);

            start += stretch.numSamples;
        }

        return output;
    }

    int totalLength (const Situation& situation)
    {
        int total = 0;

        for (const auto& stretch : situation.stretches)
            total += stretch.numSamples;

        return total;
    }

    // If loading fails or the situation's channel layout is refused, a problem is recorded and
    // nullptr is returned.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, const Situation& situation,
                                                     juce::StringArray& problems)
    {
        juce::String error;
        auto instance = PluginHost::load (bundle, sampleRate, maximumBlockSize, error);

        if (instance == nullptr)
        {
            problems.add ("cannot load " + bundle.getFullPathName() + ": " + error);
            return nullptr;
        }

        if (! PluginHost::setMainLayout (*instance, situation.layout))
        {
            problems.add (juce::String (situation.name) + ": layout refused");
            return nullptr;
        }

        return instance;
    }


    void playSituation (const juce::File& bundle, const Situation& situation,
                        std::vector<Record>& records, juce::StringArray& problems)
    {
        const juce::String name (situation.name);
        auto first = load (bundle, situation, problems);

        if (first == nullptr)
            return;

        for (const auto& setting : situation.settings)
        {
            // A missing parameter is recorded as a problem, but the remaining settings and the
            // playback still run.
            if (auto* parameter = PluginHost::findParameter (*first, setting.parameterName))
                parameter->setValueNotifyingHost (setting.normalisedValue);
            else
                problems.add (name + ": no parameter " + setting.parameterName);
        }

        juce::MemoryBlock savedHostState;
        first->getStateInformation (savedHostState);
        // Only the component state is recorded, taken out of the host's state with
        // componentStateOf.
        const auto savedState = PluginHost::componentStateOf (savedHostState);
        records.push_back (bytesRecord (name + ": saved state", savedState));
        records.push_back (textRecord (name + ": parameters", describeParameters (*first)));

        const auto input = makeInput (situation.layout.size(), totalLength (situation));
        first->prepareToPlay (sampleRate, maximumBlockSize);
        const auto output = play (*first, situation, input);
        first->releaseResources();
        records.push_back (audioRecord (name + ": audio", output));

        if (! allFinite (output))
            problems.add (name + ": output not finite");

        // A host reopening the project: a new instance given the saved state must save the same
        // bytes and play the same audio.
        auto second = load (bundle, situation, problems);

        if (second == nullptr)
            return;

        // The saved component state is wrapped back into host state, the way a host restores a
        // project.
        const auto hostState = PluginHost::hostStateWithComponentState (savedState);
        second->setStateInformation (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock restoredHostState;
        second->getStateInformation (restoredHostState);

        if (PluginHost::componentStateOf (restoredHostState) != savedState)
            problems.add (name + ": restored instance saves other bytes");

        second->prepareToPlay (sampleRate, maximumBlockSize);
        const auto restoredOutput = play (*second, situation, input);
        second->releaseResources();

        // Restored audio is compared byte for byte through audioRecord, with no tolerance.
        if (restoredOutput.getNumChannels() != output.getNumChannels()
            || audioRecord ({}, restoredOutput).data != audioRecord ({}, output).data)
            problems.add (name + ": restored instance plays other audio");
    }

    // A size mismatch is reported as sample counts. Otherwise, for example with a tolerance of
    // 0.001, samples that differ by 0.002 and 0.005 count as 2, with the position of the first and
    // 0.005 as the largest. NaN fails the comparison and so counts too.
    juce::String describeAudioDifference (const Record& actual, const Record& expected, float tolerance)
    {
        if (actual.data.getSize() != expected.data.getSize())
            return actual.name + ": " + juce::String ((int) (actual.data.getSize() / 4)) + " samples, expected "
                   + juce::String ((int) (expected.data.getSize() / 4));

        juce::MemoryInputStream a (actual.data, false), e (expected.data, false);
        int differing = 0, first = -1;
        float largest = 0.0f;

        for (int i = 0; ! a.isExhausted(); ++i)
        {
            const auto difference = std::abs (a.readFloat() - e.readFloat());

            if (! (difference <= tolerance))
            {
                ++differing;
                first = first < 0 ? i : first;
                largest = juce::jmax (largest, difference);
            }
        }

        if (differing == 0)
            return {};

        return actual.name + ": " + juce::String (differing) + " samples differ by more than "
               + juce::String (tolerance) + ", first at " + juce::String (first) + ", largest "
               + juce::String (largest);
    }
}

// The first instance only feeds the description and parameter records and is freed before the
// situations, each of which loads its own instance.
std::vector<Record> run (const juce::File& bundle, juce::StringArray& problems)
{
    std::vector<Record> records;
    juce::String error;
    auto instance = PluginHost::load (bundle, sampleRate, maximumBlockSize, error);
    const auto descriptions = PluginHost::describe (bundle);

    if (instance == nullptr || descriptions.isEmpty())
    {
        problems.add ("cannot load " + bundle.getFullPathName() + ": " + error);
        return records;
    }

    records.push_back (textRecord ("description", describe (*descriptions.getFirst(), *instance)));
    records.push_back (textRecord ("parameters", describeParameters (*instance)));
    instance.reset();

    for (const auto& situation : situations())
        playSituation (bundle, situation, records, problems);

    return records;
}

// The format is a version string, a record count, and for each record its name, audio flag, 64-bit
// size and bytes.
juce::MemoryBlock write (const std::vector<Record>& records)
{
    juce::MemoryOutputStream out;
    out.writeString ("VantrelHostScenario 1");
    out.writeInt ((int) records.size());

    for (const auto& record : records)
    {
        out.writeString (record.name);
        out.writeBool (record.isAudio);
        out.writeInt64 ((juce::int64) record.data.getSize());
        out.write (record.data.getData(), record.data.getSize());
    }

    return out.getMemoryBlock();
}

// Records are appended to the vector passed in; a wrong header, a size beyond the remaining bytes
// or bytes left over make it return false.
bool read (const juce::MemoryBlock& bytes, std::vector<Record>& records)
{
    juce::MemoryInputStream in (bytes, false);

    if (in.readString() != "VantrelHostScenario 1")
        return false;

    const auto count = in.readInt();

    for (int i = 0; i < count; ++i)
    {
        Record record;
        record.name = in.readString();
        record.isAudio = in.readBool();
        const auto size = in.readInt64();

        if (size < 0 || size > in.getNumBytesRemaining())
            return false;

        record.data.setSize ((size_t) size);
        in.read (record.data.getData(), (int) size);
        records.push_back (std::move (record));
    }

    return in.isExhausted();
}

// A count mismatch is noted, but the records both sides have are still compared in order; audio
// checks give an empty string when they match, and these are dropped at the end.
void compare (const std::vector<Record>& actual, const std::vector<Record>& expected,
              float tolerance, juce::StringArray& differences)
{
    if (actual.size() != expected.size())
        differences.add (juce::String ((int) actual.size()) + " records, expected " + juce::String ((int) expected.size()));

    for (size_t i = 0; i < juce::jmin (actual.size(), expected.size()); ++i)
    {
        const auto& a = actual[i];
        const auto& e = expected[i];

        if (a.name != e.name || a.isAudio != e.isAudio)
            differences.add ("record " + juce::String ((int) i) + " is \"" + a.name + "\", expected \"" + e.name + "\"");
        else if (a.isAudio)
            differences.addIfNotAlreadyThere (describeAudioDifference (a, e, tolerance));
        else if (a.data != e.data)
            differences.add (a.name + " differs:\n" + a.data.toString() + "\nexpected:\n" + e.data.toString());
    }

    differences.removeEmptyStrings();
}
}

#include "AudioFiles.h"
#include "ExampleSignal.h"
#include "OptionTexts.h"
#include "OutputFiles.h"
#include "ParameterOptions.h"
#include "WaveformPicture.h"

#include "hostkit/PluginHost.h"
#include "hostkit/PluginLocation.h"

#include <algorithm>
#include <iostream>

namespace
{
    const char* const usage = R"(vantrel-render: render audio through the Vantrel VST3 plug-in, loaded as a DAW loads it.

Usage: vantrel-render [options] [input.wav [output.wav]]

Without an input file, renders the built-in example (plucked notes that become swells) and
writes example-input.wav, example-output.wav and example.png into the --out-dir folder.
With a mono or stereo WAV or AIFF input, writes output.wav (default: <input>-vantrel.wav) and a
PNG beside it. The input, the output and the PNG must be three different files; an existing
output is replaced only if it is a regular file, and only once the new one is complete.

Options (parameter values as the plug-in shows them; anything else is refused):
  --sync on|off         tempo-synced segments (default on)
  --division NAME       segment length when synced, one of the plug-in's names exactly:
                        1/64 T, 1/64, 1/64 D, ... 1/2 D, 1 BAR, 2 BARS (default 1/4)
  --time-free MS        segment length when not synced, 20 to 2000, e.g. 150 or "150 ms" (default 200)
  --filter CUTOFF       low-pass cutoff, 20 Hz to 20 kHz, e.g. 500, "500 Hz", "2 kHz", or OFF (default OFF)
  --mix PERCENT         dry/wet mix, 0 to 100, e.g. 50 or 50% (default 100: reversed signal only)
  --tempo BPM           host tempo reported to the plug-in, 20 to 999 (default 120)
  --sample-rate HZ      processing rate, a whole number from 8000 to 384000 (default: the input's
                        rate, or 48000 for the example); an input at another rate is resampled first
  --block SAMPLES       host block size, a whole number from 1 to 65536 (default 512)
  --out-dir DIR         where the example files go (default: current folder)
  --picture FILE        where the PNG goes (default: beside the output)
  --no-picture          write no PNG
  --plugin PATH         the Vantrel.vst3 bundle to load (default: $VANTREL_VST3, else this build's)
  --help                show this text

Input files are read at 8000 to 384000 Hz. Exit status: 0 done, 1 failed, 2 bad option.
)";

    // The slowest tempo is the plug-in's own: at 20 BPM "2 BARS" is its longest segment (24 s).
    // Together with the highest rate it bounds every length the tool computes.
    constexpr double minimumTempo = 20.0, maximumTempo = 999.0;
    constexpr double minimumSampleRate = 8000.0, maximumSampleRate = 384000.0;
    constexpr int maximumBlockSize = 1 << 16;

    struct Options
    {
        juce::StringPairArray parameterTexts;   // flag -> text as typed
        double tempo = 120.0;
        double sampleRate = 0.0;
        int blockSize = 512;
        juce::File outDir = juce::File::getCurrentWorkingDirectory();
        juce::File picture;
        bool writePicture = true;
        juce::String plugin;
        juce::StringArray files;
    };

    juce::File fileFromArgument (const juce::String& path)
    {
        if (path.startsWith ("~"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path.substring (2));

        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    bool parse (int argc, char** argv, Options& options, juce::String& error)
    {
        for (int i = 1; i < argc; ++i)
        {
            const auto argument = juce::String (juce::CharPointer_UTF8 (argv[i]));

            const auto value = [&]() -> juce::String
            {
                if (i + 1 >= argc)
                    return {};

                return juce::String (juce::CharPointer_UTF8 (argv[++i]));
            };

            const auto needsValue = [&] (const juce::String& text)
            {
                if (text.isEmpty())
                    error = argument + " needs a value";

                return text.isNotEmpty();
            };

            const auto isParameterOption = std::any_of (std::begin (ParameterOptions::options), std::end (ParameterOptions::options),
                                                        [&] (const auto& option) { return argument == option.flag; });

            if (isParameterOption)
            {
                const auto text = value();

                if (! needsValue (text))
                    return false;

                options.parameterTexts.set (argument, text);
            }
            else if (argument == "--tempo" || argument == "--sample-rate" || argument == "--block")
            {
                const auto text = value();

                if (! needsValue (text))
                    return false;

                const auto number = [&] (double minimum, double maximum, bool whole, const char* accepted,
                                         const juce::StringArray& units = {})
                {
                    const auto result = OptionTexts::readNumberIn (text, minimum, maximum, whole, units);

                    if (! result)
                        error = argument + " takes " + accepted + ", not \"" + text + "\"";

                    return result;
                };

                if (argument == "--tempo")
                {
                    const auto tempo = number (minimumTempo, maximumTempo, false, "20 to 999 BPM");

                    if (! tempo)
                        return false;

                    options.tempo = *tempo;
                }
                else if (argument == "--sample-rate")
                {
                    const auto rate = number (minimumSampleRate, maximumSampleRate, true,
                                              "a whole number of Hz from 8000 to 384000", { "Hz" });

                    if (! rate)
                        return false;

                    options.sampleRate = *rate;
                }
                else
                {
                    const auto block = number (1.0, (double) maximumBlockSize, true, "a whole number of samples from 1 to 65536");

                    if (! block)
                        return false;

                    options.blockSize = (int) *block;
                }
            }
            else if (argument == "--out-dir" || argument == "--picture" || argument == "--plugin")
            {
                const auto text = value();

                if (! needsValue (text))
                    return false;

                if (argument == "--out-dir")        options.outDir = fileFromArgument (text);
                else if (argument == "--picture")   options.picture = fileFromArgument (text);
                else                                options.plugin = fileFromArgument (text).getFullPathName();
            }
            else if (argument == "--no-picture")
            {
                options.writePicture = false;
            }
            else if (argument.startsWith ("-"))
            {
                error = "unknown option " + argument;
                return false;
            }
            else
            {
                options.files.add (argument);
            }
        }

        if (options.files.size() > 2)
        {
            error = "at most an input and an output file";
            return false;
        }

        return true;
    }

    // A segment played backwards is heard one segment later, so the render runs on past the
    // input for the longest segment any setting gives: two bars at the tempo, or two seconds.
    // Within the tempo and rate ranges this is at most 24 s at 384 kHz.
    int tailSamples (double sampleRate, double tempo)
    {
        return (int) std::ceil (sampleRate * juce::jmax (2.0, 8.0 * 60.0 / tempo)) + 1;
    }

    /** Sets the parameters the user gave; false with the reason for a value the tool cannot read. */
    bool setParameters (juce::AudioProcessor& plugin, const juce::StringPairArray& texts, juce::String& error)
    {
        for (const auto& option : ParameterOptions::options)
        {
            if (! texts.containsKey (option.flag))
                continue;

            auto* parameter = PluginHost::findParameter (plugin, option.parameterName);

            if (parameter == nullptr)
            {
                error = "the plug-in has no parameter " + juce::String (option.parameterName);
                return false;
            }

            const auto text = ParameterOptions::pluginText (option, *parameter, texts[option.flag], error);

            if (text.isEmpty())
                return false;

            PluginHost::setParameterText (*parameter, text);
        }

        return true;
    }

    int fail (const juce::String& error, int exitCode = 1)
    {
        std::cerr << "vantrel-render: " << error << "\n";
        return exitCode;
    }

    int run (int argc, char** argv)
    {
        Options options;
        juce::String error;

        for (int i = 1; i < argc; ++i)
        {
            if (juce::String (argv[i]) == "--help" || juce::String (argv[i]) == "-h")
            {
                std::cout << usage;
                return 0;
            }
        }

        if (! parse (argc, argv, options, error))
            return fail (error + " (see --help)", 2);

        const auto bundle = options.plugin.isNotEmpty() ? PluginLocation::bundleContaining (juce::File (options.plugin))
                                                        : PluginLocation::resolveBundle (VANTREL_DEFAULT_BUNDLE);

        const auto isExample = options.files.isEmpty();
        const auto inputFile = isExample ? options.outDir.getChildFile ("example-input.wav")
                                         : fileFromArgument (options.files[0]);
        const auto outputFile = isExample ? options.outDir.getChildFile ("example-output.wav")
                              : options.files.size() > 1 ? fileFromArgument (options.files[1])
                                                         : inputFile.getSiblingFile (inputFile.getFileNameWithoutExtension() + "-vantrel.wav");
        const auto pictureFile = ! options.writePicture ? juce::File()
                               : options.picture != juce::File() ? options.picture
                               : isExample ? options.outDir.getChildFile ("example.png")
                                           : outputFile.withFileExtension (".png");

        juce::Array<juce::File> outputs { outputFile };

        if (isExample)
            outputs.add (inputFile);

        if (options.writePicture)
            outputs.add (pictureFile);

        if (! OutputFiles::check (isExample ? juce::File() : inputFile, outputs, error))
            return fail (error);

        juce::AudioBuffer<float> input;
        auto sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;

        if (isExample)
        {
            input = makeExampleSignal (sampleRate, options.tempo);
        }
        else
        {
            double fileRate = 0.0;

            if (! AudioFiles::read (inputFile, input, fileRate, error))
                return fail (error);

            if (! (fileRate >= minimumSampleRate && fileRate <= maximumSampleRate))
                return fail (inputFile.getFullPathName() + " is at " + juce::String (fileRate)
                             + " Hz: the tool reads files at 8000 to 384000 Hz");

            if (options.sampleRate > 0.0 && options.sampleRate != fileRate)
            {
                if (AudioFiles::resampledLength (input.getNumSamples(), fileRate, sampleRate)
                      > std::numeric_limits<int>::max() - tailSamples (sampleRate, options.tempo))
                    return fail (inputFile.getFullPathName() + " is too long to render at " + juce::String (sampleRate) + " Hz");

                input = AudioFiles::resample (input, fileRate, sampleRate);
            }
            else
            {
                sampleRate = fileRate;
            }
        }

        const auto renderLength = (juce::int64) input.getNumSamples() + tailSamples (sampleRate, options.tempo);

        if (renderLength > std::numeric_limits<int>::max())
            return fail (inputFile.getFullPathName() + " is too long to render");

        auto plugin = PluginHost::load (bundle, sampleRate, options.blockSize, error);

        if (plugin == nullptr)
            return fail (error);

        const auto layout = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        if (! PluginHost::setMainLayout (*plugin, layout))
            return fail ("the plug-in refused the " + layout.getDescription() + " layout");

        if (! setParameters (*plugin, options.parameterTexts, error))
            return fail (error, 2);

        plugin->prepareToPlay (sampleRate, options.blockSize);

        juce::AudioBuffer<float> padded (input.getNumChannels(), (int) renderLength);
        padded.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

        ManualPlayHead playHead;
        playHead.setPlaying (true);
        playHead.setBpm (options.tempo);

        auto output = PluginHost::render (*plugin, playHead, padded, options.blockSize);
        plugin->releaseResources();

        // Keep the tail up to the last audible sample, no shorter than the input.
        auto length = output.getNumSamples();

        while (length > input.getNumSamples() && output.getMagnitude (length - 1, 1) < 1.0e-5f)
            --length;

        output.setSize (output.getNumChannels(), length, true);
        padded.setSize (padded.getNumChannels(), length, true);

        // Everything is written aside first and moved into place only when all of it is complete.
        OutputFiles::Pending pending;

        const auto writeWav = [&] (const juce::File& destination, const juce::AudioBuffer<float>& audio)
        {
            const auto file = pending.add (destination, error);

            if (file == juce::File())
                return false;

            if (AudioFiles::writeWav (file, audio, sampleRate, error))
                return true;

            error = "cannot write " + destination.getFullPathName() + ": " + error;
            return false;
        };

        if (! writeWav (outputFile, output) || (isExample && ! writeWav (inputFile, input)))
            return fail (error);

        if (options.writePicture)
        {
            const auto file = pending.add (pictureFile, error);

            if (file == juce::File())
                return fail (error);

            if (! writeWaveformPicture (file, padded, output, sampleRate))
                return fail ("cannot write " + pictureFile.getFullPathName());
        }

        if (! pending.commit (error))
            return fail (error);

        std::cout << "Plug-in: " << bundle.getFullPathName() << " (" << plugin->getName() << " "
                  << plugin->getPluginDescription().version << ")\n";
        std::cout << "Settings:";

        for (int i = 0; i < 5; ++i)
        {
            auto* parameter = plugin->getParameters()[i];
            std::cout << (i == 0 ? " " : ", ") << parameter->getName (64) << " " << parameter->getCurrentValueAsText();
        }

        std::cout << "; tempo " << options.tempo << " BPM, " << sampleRate << " Hz, "
                  << output.getNumChannels() << (output.getNumChannels() == 1 ? " channel" : " channels") << "\n";
        std::cout << "Input:   " << inputFile.getFullPathName() << "\n";
        std::cout << "Output:  " << outputFile.getFullPathName() << "\n";

        if (options.writePicture)
            std::cout << "Picture: " << pictureFile.getFullPathName() << "\n";

        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Memory follows the input's real size, which may still be more than the machine has.
    try
    {
        return run (argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "vantrel-render: not enough memory for this render\n";
        return 1;
    }
}

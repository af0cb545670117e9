#include "AudioFiles.h"
#include "ExampleSignal.h"
#include "WaveformPicture.h"

#include "hostkit/PluginHost.h"
#include "hostkit/PluginLocation.h"

#include <iostream>

namespace
{
    const char* const usage = R"(vantrel-render: render audio through the Vantrel VST3 plug-in, loaded as a DAW loads it.

Usage: vantrel-render [options] [input.wav [output.wav]]

Without an input file, renders the built-in example (plucked notes that become swells) and
writes example-input.wav, example-output.wav and example.png into the --out-dir folder.
With an input file, writes output.wav (default: <input>-vantrel.wav) and a PNG beside it.

Options (parameter values are given as the plug-in's own texts):
  --sync on|off         tempo-synced segments (default on)
  --division TEXT       segment length when synced, e.g. "1/4", "1/8 D", "1 BAR" (default 1/4)
  --time-free MS        segment length in ms when not synced, 20 to 2000 (default 200)
  --filter TEXT         low-pass cutoff, e.g. "2 kHz", "500 Hz", OFF (default OFF)
  --mix PERCENT         dry/wet mix, 0 to 100 (default 100: reversed signal only)
  --tempo BPM           host tempo reported to the plug-in (default 120)
  --sample-rate HZ      processing rate (default: the input's rate, or 48000 for the example);
                        an input at another rate is resampled first
  --block SAMPLES       host block size (default 512)
  --out-dir DIR         where the example files go (default: current folder)
  --picture FILE        where the PNG goes (default: beside the output)
  --no-picture          write no PNG
  --plugin PATH         the Vantrel.vst3 bundle to load (default: $VANTREL_VST3, else this build's)
  --help                show this text
)";

    struct Options
    {
        juce::StringPairArray parameterTexts;   // parameter name -> text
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
        const std::pair<const char*, const char*> parameterOptions[] {
            { "--sync", "Sync" }, { "--division", "Time BPM" }, { "--time-free", "Time Free" },
            { "--filter", "Filter" }, { "--mix", "Mix" },
        };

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

            bool handled = false;

            for (const auto& [flag, name] : parameterOptions)
            {
                if (argument == flag)
                {
                    const auto text = value();

                    if (! needsValue (text))
                        return false;

                    options.parameterTexts.set (name, text);
                    handled = true;
                }
            }

            if (handled)
                continue;

            if (argument == "--tempo" || argument == "--sample-rate" || argument == "--block")
            {
                const auto text = value();

                if (! needsValue (text))
                    return false;

                const auto number = text.getDoubleValue();

                if (! (number > 0.0) || ! std::isfinite (number))
                {
                    error = argument + " needs a positive number, not \"" + text + "\"";
                    return false;
                }

                if (argument == "--tempo")        options.tempo = number;
                else if (argument == "--block")   options.blockSize = juce::jlimit (1, 1 << 16, (int) number);
                else                              options.sampleRate = number;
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
    int tailSamples (double sampleRate, double tempo)
    {
        return (int) std::ceil (sampleRate * juce::jmax (2.0, 8.0 * 60.0 / tempo)) + 1;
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
        {
            std::cerr << "vantrel-render: " << error << "\n\n" << usage;
            return 2;
        }

        const auto bundle = options.plugin.isNotEmpty() ? PluginLocation::bundleContaining (juce::File (options.plugin))
                                                        : PluginLocation::resolveBundle (VANTREL_DEFAULT_BUNDLE);

        const auto isExample = options.files.isEmpty();
        juce::AudioBuffer<float> input;
        double sampleRate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;
        juce::File inputFile, outputFile;

        if (isExample)
        {
            input = makeExampleSignal (sampleRate, options.tempo);
            inputFile = options.outDir.getChildFile ("example-input.wav");
            outputFile = options.outDir.getChildFile ("example-output.wav");
        }
        else
        {
            inputFile = fileFromArgument (options.files[0]);
            double fileRate = 0.0;

            if (! AudioFiles::read (inputFile, input, fileRate, error))
            {
                std::cerr << "vantrel-render: " << error << "\n";
                return 1;
            }

            if (options.sampleRate > 0.0 && options.sampleRate != fileRate)
                input = AudioFiles::resample (input, fileRate, options.sampleRate);
            else
                sampleRate = fileRate;

            outputFile = options.files.size() > 1
                           ? fileFromArgument (options.files[1])
                           : inputFile.getSiblingFile (inputFile.getFileNameWithoutExtension() + "-vantrel.wav");
        }

        auto plugin = PluginHost::load (bundle, sampleRate, options.blockSize, error);

        if (plugin == nullptr)
        {
            std::cerr << "vantrel-render: " << error << "\n";
            return 1;
        }

        // The plug-in runs mono or stereo; other inputs are mixed to stereo first.
        const auto layout = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        if (input.getNumChannels() > 2)
        {
            juce::AudioBuffer<float> stereo (2, input.getNumSamples());
            stereo.clear();

            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                stereo.addFrom (channel % 2, 0, input, channel, 0, input.getNumSamples());

            input = std::move (stereo);
        }

        if (! PluginHost::setMainLayout (*plugin, layout))
        {
            std::cerr << "vantrel-render: the plug-in refused the " << layout.getDescription() << " layout\n";
            return 1;
        }

        for (const auto& name : options.parameterTexts.getAllKeys())
        {
            if (auto* parameter = PluginHost::findParameter (*plugin, name))
                PluginHost::setParameterText (*parameter, options.parameterTexts[name]);
        }

        plugin->prepareToPlay (sampleRate, options.blockSize);

        juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + tailSamples (sampleRate, options.tempo));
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

        if ((isExample && ! AudioFiles::writeWav (inputFile, input, sampleRate, error))
            || ! AudioFiles::writeWav (outputFile, output, sampleRate, error))
        {
            std::cerr << "vantrel-render: " << error << "\n";
            return 1;
        }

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
        {
            const auto picture = options.picture != juce::File() ? options.picture
                               : isExample ? options.outDir.getChildFile ("example.png")
                                           : outputFile.withFileExtension (".png");

            if (writeWaveformPicture (picture, padded, output, sampleRate))
                std::cout << "Picture: " << picture.getFullPathName() << "\n";
            else
                std::cerr << "vantrel-render: cannot write " << picture.getFullPathName() << "\n";
        }

        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return run (argc, argv);
}

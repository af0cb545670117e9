/*
 * Works out where and how the audio of a WAV, RF64, AIFF or AIFC file is stored, or gives a reason
 * why it cannot be read. read checks the 12-byte header and hands the file to readWav or readAiff.
 * Each walks the chunks with walkChunks to find its format and audio chunks, lets checkChunks
 * report missing or misplaced ones, then checks the format fields. It then fills the layout's
 * coding, byte order, channels, rate, sample and frame sizes, data start and frame count. Each
 * reason begins with a verb, such as "is damaged: ...", so it reads after a subject naming the
 * file.
 */
#include "AudioFileLayout.h"

#include "InputFile.h"

#include <cmath>

namespace
{
    using Layout = AudioFileLayout;

    juce::uint32 littleEndian32 (const juce::uint8* p)  { return juce::ByteOrder::littleEndianInt (p); }
    juce::uint16 littleEndian16 (const juce::uint8* p)  { return juce::ByteOrder::littleEndianShort (p); }
    juce::uint32 bigEndian32 (const juce::uint8* p)     { return juce::ByteOrder::bigEndianInt (p); }
    juce::uint16 bigEndian16 (const juce::uint8* p)     { return juce::ByteOrder::bigEndianShort (p); }

    // Compares exactly four bytes, so p must have at least four readable bytes.
    bool isId (const juce::uint8* p, const char* id)    { return std::memcmp (p, id, 4) == 0; }

    /** A chunk ID as it can be shown in a message. */
    juce::String idText (const juce::uint8* p)
    {
        juce::String text;

        // Bytes outside printable ASCII show as '?', so a damaged ID prints as, say, "da?a" rather
        // than control characters.
        for (int i = 0; i < 4; ++i)
            text += (p[i] >= 0x20 && p[i] < 0x7f) ? (juce::juce_wchar) p[i] : (juce::juce_wchar) '?';

        return "\"" + text + "\"";
    }

    struct Chunk
    {
        bool found = false;
        bool pastContainer = false;     // starts beyond the size the RIFF or FORM header gives
        juce::int64 start = 0;          // where its content starts
        juce::int64 size = 0;
    };

    /** The chunks of a RIFF or AIFF file that the layout needs, found by walking the whole file:
        chunks beyond the container's stated size are noted, to name that fault. */
    struct ChunkWalk
    {
        Chunk format, audio;
        // Set when the audio chunk is met before any format chunk; only readWav treats that as a
        // fault.
        bool audioFirst = false;
        juce::String overrun;           // a chunk that runs past the end of the file, before the audio
    };

    ChunkWalk walkChunks (InputFile& file, juce::int64 position, juce::int64 containerEnd, bool bigEndian,
                          const char* formatId, const char* audioId)
    {
        ChunkWalk walk;
        juce::uint8 header[8];

        // The walk stops when fewer than 8 header bytes remain, when a read falls short or when
        // both chunks are found. It does not stop at containerEnd, so chunks beyond the stated
        // container size are still found, and then flagged.
        while (position + 8 <= file.getSize() && file.read (position, header, 8) == 8)
        {
            const auto size = (juce::int64) (bigEndian ? bigEndian32 (header + 4) : littleEndian32 (header + 4));
            const Chunk chunk { true, position >= containerEnd, position + 8, size };

            // Only the first chunk of each ID counts, and later duplicates are walked over.
            if (isId (header, formatId) && ! walk.format.found)
            {
                walk.format = chunk;
            }
            else if (isId (header, audioId) && ! walk.audio.found)
            {
                walk.audio = chunk;
                walk.audioFirst = ! walk.format.found;
            }

            if (walk.format.found && walk.audio.found)
                break;

            // Chunks are padded to an even length: a 7-byte chunk whose content starts at 20 puts
            // the next header at 28.
            position = chunk.start + size + (size & 1);

            // A chunk that ends past the file ends the walk at the next loop test. Its ID is kept
            // only if no audio has been found, so checkChunks can name it.
            if (position > file.getSize() && ! walk.audio.found)
                walk.overrun = idText (header);
        }

        return walk;
    }

    /** The faults common to both formats, in the order the user can best act on them. */
    bool checkChunks (const ChunkWalk& walk, const juce::String& container, juce::int64 containerSize,
                      const juce::String& formatName, const juce::String& audioName, juce::String& reason)
    {
        // A missing audio chunk is reported first, naming the overrunning chunk if there was one.
        // Then comes a missing format chunk, then a chunk past the container end; when both chunks
        // lie past it, the format chunk is named.
        if (! walk.audio.found)
            reason = walk.overrun.isNotEmpty() ? "is damaged: its " + walk.overrun + " chunk runs past the end of the file"
                                               : "holds no audio: it has no " + audioName + " chunk";
        else if (! walk.format.found)
            reason = "is damaged: it has no " + formatName + " chunk, which says how its audio is stored";
        else if (walk.format.pastContainer || walk.audio.pastContainer)
            reason = "is damaged: its " + container + " size (" + juce::String (containerSize) + " bytes) ends before its "
                   + (walk.format.pastContainer ? formatName : audioName) + " chunk";
        else
            return true;

        return false;
    }

    juce::String wavFormatName (int tag)
    {
        switch (tag)
        {
            case 0x0002: return ", Microsoft ADPCM";
            case 0x0006: return ", A-law";
            case 0x0007: return ", mu-law";
            case 0x0011: return ", IMA ADPCM";
            case 0x0055: return ", MP3";
            default:     return {};
        }
    }

    bool readWav (InputFile& file, const juce::uint8* fileHeader, Layout& layout, juce::String& reason)
    {
        const auto isRf64 = isId (fileHeader, "RF64");
        // For RF64 this 32-bit size is replaced by the 64-bit size from ds64.
        auto containerSize = (juce::int64) littleEndian32 (fileHeader + 4);
        juce::int64 position = 12, rf64DataSize = -1;

        // RF64 keeps its sizes in a ds64 chunk right after the header.
        if (isRf64)
        {
            juce::uint8 ds64[32];

            // The 32 bytes read cover the ds64 header and its first 24 content bytes, which hold
            // the 64-bit container size at 8 and the 64-bit data size at 16. Less content than
            // that is refused.
            if (file.read (12, ds64, 32) != 32 || ! isId (ds64, "ds64") || littleEndian32 (ds64 + 4) < 24)
            {
                reason = "is damaged: an RF64 file needs a ds64 chunk with its sizes after its header";
                return false;
            }

            containerSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 8);
            rf64DataSize = (juce::int64) juce::ByteOrder::littleEndianInt64 (ds64 + 16);
            const auto size = (juce::int64) littleEndian32 (ds64 + 4);
            // The next chunk follows ds64's content, which starts at 20, after its padded size: a
            // 28-byte ds64 puts it at 48.
            position = 20 + size + (size & 1);
        }

        // The container size counts the bytes after the 8-byte RIFF or RF64 header, so the
        // container ends at 8 + size.
        const auto walk = walkChunks (file, position, 8 + containerSize, false, "fmt ", "data");

        if (! checkChunks (walk, isRf64 ? "RF64" : "RIFF", containerSize, "fmt", "data", reason))
            return false;

        if (walk.audioFirst)
        {
            reason = "is damaged: its data chunk comes before its fmt chunk, which says how the audio is stored";
            return false;
        }

        juce::uint8 format[40] {};

        // Up to 40 bytes are read, enough for the extensible fields. Fewer than 16 cannot hold the
        // fields used below, and any bytes not read stay zero.
        if (walk.format.size < 16 || file.read (walk.format.start, format, (size_t) juce::jmin ((juce::int64) 40, walk.format.size)) < 16)
        {
            reason = "is damaged: its fmt chunk is " + juce::String (walk.format.size) + " bytes, too short to say how the audio is stored";
            return false;
        }

        auto tag = (int) littleEndian16 (format);
        const auto channels = (int) littleEndian16 (format + 2);
        const auto blockAlign = (int) littleEndian16 (format + 12);
        const auto bits = (int) littleEndian16 (format + 14);

        // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of a GUID.
        if (tag == 0xfffe)
        {
            static constexpr juce::uint8 guidTail[] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

            if (walk.format.size < 40)
            {
                reason = "is damaged: its fmt chunk is " + juce::String (walk.format.size) + " bytes, too short for the extensible format it names";
                return false;
            }

            // The 14 bytes at 26 are compared with guidTail. On a match the real tag is the 16-bit
            // value at 24; otherwise it is -1, which the next check reports as an unknown
            // extensible format.
            tag = std::memcmp (format + 26, guidTail, sizeof (guidTail)) == 0 ? (int) littleEndian16 (format + 24) : -1;
        }

        // Only tags 1 (PCM) and 3 (float) pass. Other non-negative tags are shown in hex, with a
        // name where wavFormatName has one: 0x0011 gives "WAV format 0x0011, IMA ADPCM".
        if (tag != 1 && tag != 3)
        {
            reason = tag < 0 ? "uses a WAV format the tool cannot decode (an unknown extensible format): it reads PCM and floating-point WAV"
                             : "is compressed (WAV format 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4) + wavFormatName (tag)
                                   + "), which the tool cannot decode: it reads PCM and floating-point WAV";
            return false;
        }

        if (channels == 0)
        {
            reason = "holds no audio: its header gives 0 channels";
            return false;
        }

        if (blockAlign == 0 || blockAlign % channels != 0)
        {
            reason = "is damaged: its fmt chunk gives " + juce::String (blockAlign) + "-byte frames for "
                   + juce::String (channels) + " channels";
            return false;
        }

        // slot is the bytes one sample takes: a 6-byte frame of 2 channels gives 3-byte slots,
        // which may hold 20 or 24 valid bits but not 25.
        const auto slot = blockAlign / channels;

        if (bits == 0 || bits > 8 * slot)
        {
            reason = "is damaged: its fmt chunk gives " + juce::String (bits) + "-bit samples in " + juce::String (slot) + "-byte slots";
            return false;
        }

        // Float samples must fill their slot exactly, 32 bits in 4 bytes or 64 in 8.
        if (tag == 3 && ! ((slot == 4 || slot == 8) && bits == 8 * slot))
        {
            reason = "has " + juce::String (bits) + "-bit floating-point samples: the tool reads 32- and 64-bit float";
            return false;
        }

        if (tag == 1 && slot > 4)
        {
            reason = "has " + juce::String (slot) + "-byte PCM samples: the tool reads PCM of 1 to 4 bytes a sample";
            return false;
        }

        // One-byte PCM is unsigned, and wider PCM is signed.
        layout.coding = tag == 3 ? Layout::Coding::floatingPoint
                      : slot == 1 ? Layout::Coding::unsignedInteger
                                  : Layout::Coding::signedInteger;
        layout.bigEndian = false;
        layout.numChannels = channels;
        layout.sampleRate = (double) littleEndian32 (format + 4);
        layout.bytesPerSample = slot;
        layout.bytesPerFrame = blockAlign;
        layout.dataStart = walk.audio.start;

        // In RF64 a data chunk size of 0xffffffff means the size is taken from ds64; otherwise the
        // chunk's own size is used.
        const auto dataSize = (isRf64 && walk.audio.size == 0xffffffff) ? rf64DataSize : walk.audio.size;

        if (dataSize == 0)
        {
            reason = "holds no audio: its data chunk is empty";
            return false;
        }

        // A 64-bit size that comes out negative, or one larger than the bytes after the data
        // start, is refused.
        if (dataSize < 0 || dataSize > file.getSize() - walk.audio.start)
        {
            reason = "is damaged: its header announces more audio than the file holds";
            return false;
        }

        // Bytes short of a whole frame at the end are dropped: 1001 bytes of 4-byte frames give
        // 250 frames.
        layout.numFrames = dataSize / blockAlign;
        return true;
    }

    /** An 80-bit extended float, as AIFF gives its sample rate; 0 for what is no rate at all. */
    double extendedToDouble (const juce::uint8* p)
    {
        // A 15-bit exponent sits below the sign bit, and the 64-bit mantissa follows it.
        const auto exponent = ((p[0] & 0x7f) << 8) | p[1];
        const auto mantissa = juce::ByteOrder::bigEndianInt64 (p + 2);

        // An exponent of all ones gives 0, which the caller receives as no rate.
        if (exponent == 0x7fff)
            return 0.0;

        // The value is mantissa × 2^(exponent − 16383 − 63): exponent 16398 with mantissa 44100 ×
        // 2^48 gives 44100. The result is truncated to whole hertz.
        const auto value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
        return std::trunc ((p[0] & 0x80) != 0 ? -value : value);
    }

    bool readAiff (InputFile& file, const juce::uint8* fileHeader, Layout& layout, juce::String& reason)
    {
        const auto isAifc = isId (fileHeader + 8, "AIFC");
        const auto containerSize = (juce::int64) bigEndian32 (fileHeader + 4);

        // AIFF allows its chunks in any order.
        const auto walk = walkChunks (file, 12, 8 + containerSize, true, "COMM", "SSND");

        if (! checkChunks (walk, "FORM", containerSize, "COMM", "SSND", reason))
            return false;

        juce::uint8 common[22] {};

        // 18 bytes hold the channels, frames, bits and the rate at 8. AIFC adds a four-byte
        // compression type at 18, which is looked at only when the chunk has 22 bytes.
        if (walk.format.size < 18 || file.read (walk.format.start, common, (size_t) juce::jmin ((juce::int64) 22, walk.format.size)) < 18)
        {
            reason = "is damaged: its COMM chunk is " + juce::String (walk.format.size) + " bytes, too short to say how the audio is stored";
            return false;
        }

        const auto channels = (int) bigEndian16 (common);
        const auto frames = (juce::int64) bigEndian32 (common + 2);
        const auto bits = (int) bigEndian16 (common + 6);
        auto coding = Layout::Coding::signedInteger;
        auto bigEndian = true;

        // NONE and twos keep the big-endian signed integers set above. sowt is the same samples in
        // little-endian order, and fl32 or FL32 is float. An AIFC COMM chunk shorter than 22 bytes
        // counts as uncompressed.
        if (isAifc && walk.format.size >= 22 && ! isId (common + 18, "NONE") && ! isId (common + 18, "twos"))
        {
            if (isId (common + 18, "sowt"))
            {
                bigEndian = false;
            }
            else if (isId (common + 18, "fl32") || isId (common + 18, "FL32"))
            {
                coding = Layout::Coding::floatingPoint;
            }
            else
            {
                reason = "uses the AIFC compression " + idText (common + 18) + ", which the tool cannot decode: "
                         "it reads uncompressed AIFC (NONE, twos, sowt) and 32-bit float (fl32)";
                return false;
            }
        }

        if (channels == 0 || frames == 0)
        {
            reason = "holds no audio: its header gives " + juce::String (channels == 0 ? "0 channels" : "0 frames");
            return false;
        }

        // Float samples must be exactly 32 bits, and integer samples 1 to 32 bits.
        if (coding == Layout::Coding::floatingPoint ? bits != 32 : (bits < 1 || bits > 32))
        {
            reason = coding == Layout::Coding::floatingPoint ? "has " + juce::String (bits) + "-bit floating-point samples: the tool reads 32-bit float AIFC"
                                                             : "is damaged: its COMM chunk gives " + juce::String (bits) + "-bit samples";
            return false;
        }

        // SSND starts with the offset of the first frame after its 8-byte preamble.
        juce::uint8 offsetBytes[4];

        if (walk.audio.size < 8 || file.read (walk.audio.start, offsetBytes, 4) != 4)
        {
            reason = "is damaged: its SSND chunk is " + juce::String (walk.audio.size) + " bytes, too short to hold audio";
            return false;
        }

        const auto offset = (juce::int64) bigEndian32 (offsetBytes);

        layout.coding = coding;
        layout.bigEndian = bigEndian;
        layout.numChannels = channels;
        layout.sampleRate = extendedToDouble (common + 8);
        // Samples take whole bytes: 24 bits take 3, and 12 bits take 2.
        layout.bytesPerSample = (bits + 7) / 8;
        layout.bytesPerFrame = channels * layout.bytesPerSample;
        // The audio starts after the SSND chunk's 8-byte preamble plus the offset that the
        // preamble gives.
        layout.dataStart = walk.audio.start + 8 + offset;
        layout.numFrames = frames;

        const auto audioBytes = frames * layout.bytesPerFrame;

        // The announced audio must fit both in SSND after its preamble and offset and in the file
        // after the data start: 1000 stereo 16-bit frames need 4000 bytes in each.
        if (audioBytes > walk.audio.size - 8 - offset || audioBytes > file.getSize() - layout.dataStart)
        {
            reason = "is damaged: its header announces more audio than the file holds";
            return false;
        }

        return true;
    }
}

bool AudioFileLayout::read (InputFile& file, AudioFileLayout& layout, juce::String& reason)
{
    juce::uint8 header[12];

    // A file shorter than 12 bytes, or one with any other header, falls through to the same
    // reason.
    if (file.read (0, header, 12) == 12)
    {
        if ((isId (header, "RIFF") || isId (header, "RF64")) && isId (header + 8, "WAVE"))
            return readWav (file, header, layout, reason);

        if (isId (header, "FORM") && (isId (header + 8, "AIFF") || isId (header + 8, "AIFC")))
            return readAiff (file, header, layout, reason);
    }

    reason = "is neither a WAV nor an AIFF file: the tool reads those";
    return false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include <PresetFolder.h>

#include "presets/FactoryPresets.h"
#include "processor/ParameterTable.h"

using namespace toolharness;

namespace
{
// OUTPUT holds this text before each run and is compared with it afterwards. It is plain text, not
// audio, so a render that replaces, truncates or appends to the file changes it.
const char* kSentinel = "an earlier render that must survive";

/** A folder with every fixture the error cases need, and an OUTPUT that already exists. */
struct Fixture
{
    // Has to stay declared before in and out: members are initialised in declaration order, and
    // both of their initialisers call dir.getChildFile.
    juce::File dir = testFolder();
    juce::File in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");

    // Builds the inputs from good files that are then cut, patched or written by hand. A file that
    // serves only as raw material is deleted again, because strayFiles reports whatever fixtures()
    // does not list.
    Fixture()
    {
        // 4800 frames at 48 kHz are 0.1 s. The truncation cases quote this count, and the
        // --match-loudness case needs an input shorter than 0.4 s, so a longer signal here would
        // break both.
        writeAudio (in, testSignal (4800));
        writeAudio (dir.getChildFile ("three.wav"), testSignal (4800, 48000.0, 3));
        // A full second, so that the --target-lufs case fails because of the silence and not
        // because of the 0.4 s minimum. A new AudioBuffer has undefined contents, hence the
        // clear().
        juce::AudioBuffer<float> silence (2, 48000);
        silence.clear();
        writeAudio (dir.getChildFile ("silent.wav"), silence);
        dir.getChildFile ("notaudio.wav").replaceWithText ("just some text, not RIFF");
        // The length is passed separately because these are raw bytes, not text.
        dir.getChildFile ("garbage.state").replaceWithData ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10);

        // A well-formed state in the framework's own binary wrapping, with a root tag that is not
        // the expected one. It gets past the parser, so what must refuse it is the check of the
        // root.
        juce::MemoryBlock wrongRoot;
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), wrongRoot);
        dir.getChildFile ("wrongroot.state").replaceWithData (wrongRoot.getData(), wrongRoot.getSize());

        // Malformed text the framework's XML parser would overrun or never finish.
        const char hostile[] = "VC2!\x30\0\0\0<PARAMETERS><?pi?>*<PAR\xc0\xb2/></PARAMETERS>\0";
        // The text holds zero bytes, so its length has to come from the array's size. Subtracting
        // 1 drops the terminator the compiler adds and keeps the \0 written at the end of the
        // literal.
        dir.getChildFile ("hostile.state").replaceWithData (hostile, sizeof (hostile) - 1);

        // Cut short, as an interrupted copy or download leaves a file; readers would pad it with silence.
        writeAudio (dir.getChildFile ("whole.aiff"), testSignal (4800), 48000.0, 24);
        // Keeps the first half of each file. The header sits at the front and still promises 4800
        // frames, while only about half of the sample data follows. in.wav itself stays whole, as
        // nearly every case reads it.
        for (const auto* name : { "in.wav", "whole.aiff" })
        {
            juce::MemoryBlock bytes;
            dir.getChildFile (name).loadFileAsData (bytes);
            // getFileExtension() includes the dot, so substring (1) turns ".wav" into "wav" and
            // the result is named "cut.wav".
            dir.getChildFile (juce::String ("cut.") + juce::File (name).getFileExtension().substring (1))
                .replaceWithData (bytes.getData(), bytes.getSize() / 2);
        }
        // Not listed in fixtures(), so it would be reported as a stray file in each case.
        dir.getChildFile ("whole.aiff").deleteFile();

        // AIFFs of 16-bit stereo: one promising 2^31 + 16 frames, a count a signed 32-bit read
        // turns negative; one with a second COMM chunk of 4000 channels, which the framework reads,
        // and a sound chunk that claims room for ten of its frames. Its reader never moved on.
        // An AIFF-C's `compression` goes into the message that refuses it.
        const auto writeAiff =
            [this] (const char* name, std::uint32_t frames, int secondCommChannels, const char* compression = nullptr)
        {
            // Two bytes of channels, four of frames, two of bit depth and ten of sample rate make
            // 18; the four-character compression type of an AIFF-C makes it 22.
            const int commSize = compression != nullptr ? 22 : 18;
            juce::MemoryOutputStream aiff;
            const auto chunkHeader = [&aiff] (const char* id, int size)
            {
                // The id is exactly four characters. The size counts what follows the eight-byte
                // header, not the header itself.
                aiff.write (id, 4);
                aiff.writeIntBigEndian (size);
            };
            // Both COMM chunks take frames from the enclosing call, so in two-comm.aiff they
            // differ in the channel count alone.
            const auto comm = [&] (int channels)
            {
                chunkHeader ("COMM", commSize);
                aiff.writeShortBigEndian ((short) channels);
                // The cast keeps the bit pattern: 0x80000010 is negative as an int but is written
                // as the same four bytes, which read unsigned give the 2147483664 frames quoted in
                // the expected message.
                aiff.writeIntBigEndian ((int) frames);
                aiff.writeShortBigEndian (16);
                // The explicit length is needed because the value contains zero bytes.
                aiff.write ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10); // 48000 as an 80-bit float
                if (compression != nullptr)
                    aiff.write (compression, 4);
            };
            // The form type (4), one or two COMM chunks with their headers, the SSND header (8),
            // its offset and block size fields (8) and 1000 bytes of sound. For huge.aiff that is
            // 4 + 26 + 8 + 8 + 1000 = 1046.
            chunkHeader ("FORM", 4 + (secondCommChannels > 0 ? 2 : 1) * (8 + commSize) + 8 + 8 + 1000);
            aiff.write (compression != nullptr ? "AIFC" : "AIFF", 4);
            comm (2);
            if (secondCommChannels > 0)
                comm (secondCommChannels);
            // With a second COMM the chunk claims 10 frames x 4000 channels x 2 bytes = 80000
            // bytes of sound, though only 1000 follow. Without one the claim is what is really
            // written.
            chunkHeader ("SSND", 8 + (secondCommChannels > 0 ? 80000 : 1000));
            // Eight zero bytes for the offset and block size fields, then the sound. 1000 bytes
            // hold 250 frames of 16-bit stereo, so the 100 frames of control.aiff are all there
            // and only its compression type is at fault.
            aiff.writeRepeatedByte (0, 8 + 1000);
            dir.getChildFile (name).replaceWithData (aiff.getData(), aiff.getDataSize());
        };
        // No second COMM chunk here, so the frame count is the only thing wrong with this file.
        writeAiff ("huge.aiff", 0x80000010u, 0);
        writeAiff ("two-comm.aiff", 100, 4000);
        writeAiff ("control.aiff", 100, 0, "\n\x1b[2"); // a line break and the start of a terminal's escape

        // Nesting that overflows the stack of the framework's XML parser.
        juce::MemoryOutputStream deep;
        // None of the 30000 elements is closed, so each one nests inside the one before. The text
        // is 12 + 30000 x 7 = 210012 characters long.
        const juce::String nested = "<PARAMETERS>" + juce::String::repeatedString ("<PARAM>", 30000);
        deep.write ("VC2!", 4);
        // The wrapping is the magic, the text's length, the text and a closing zero. The text is
        // plain ASCII, so its length in characters is also its length in bytes.
        deep.writeInt (nested.length());
        deep << nested;
        deep.writeByte (0);
        dir.getChildFile ("deep.state").replaceWithData (deep.getData(), deep.getDataSize());

        // A FLAC cut short, and one with a damaged frame.
        writeAudio (dir.getChildFile ("whole.flac"), testSignal (48000), 48000.0, 16);
        // One copy in memory serves both files: its first half becomes cut.flac, and the bytes
        // right after that half are then changed for damaged.flac.
        juce::MemoryBlock flac;
        dir.getChildFile ("whole.flac").loadFileAsData (flac);
        dir.getChildFile ("cut.flac").replaceWithData (flac.getData(), flac.getSize() / 2);
        // XOR with a nonzero value changes each of the 64 bytes, whatever it held. The file keeps
        // its length, so the tool has to report it as corrupt and not as truncated.
        for (size_t i = flac.getSize() / 2; i < flac.getSize() / 2 + 64; ++i)
            static_cast<char*> (flac.getData())[i] ^= 0x5a;
        dir.getChildFile ("damaged.flac").replaceWithData (flac.getData(), flac.getSize());
        // Raw material only, removed for the same reason as whole.aiff.
        dir.getChildFile ("whole.flac").deleteFile();

        // FLACs whose STREAMINFO contradicts their frames; no MD5, so only the frames can tell.
        const auto contradicted =
            [this] (const char* name, int frameChannels, int frameBits, int channels, int bits, std::uint64_t rate)
        {
            // Encodes a real file at 48 kHz with frameChannels and frameBits, then rewrites only
            // the header to claim channels, bits and rate. The frames are left as encoded.
            const auto file = dir.getChildFile (name);
            writeAudio (file, testSignal (4800, 48000.0, frameChannels), 48000.0, frameBits);
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // 18 is 4 bytes of magic, 4 of metadata block header, 4 for the two block sizes and 6
            // for the two frame sizes.
            auto* info = static_cast<std::uint8_t*> (bytes.getData()) + 18; // after the magic and two size fields
            std::uint64_t fields = 0;
            // Reads eight bytes, most significant first. From the top they hold 20 bits of sample
            // rate, 3 of channels less one, 5 of bit depth less one and 36 of total samples.
            for (int i = 0; i < 8; ++i)
                fields = fields << 8 | info[i];
            // The mask keeps the low 36 bits, so the sample count stays true. 44100 Hz, 2 channels
            // and 16 bits are stored as 44100, 1 and 15. The casts widen to 64 bits before
            // shifting, as an int would overflow.
            fields = (fields & 0xfffffffffULL) | rate << 44 | (std::uint64_t) (channels - 1) << 41 |
                     (std::uint64_t) (bits - 1) << 36;
            // Writes back from the last byte to the first, taking the lowest eight bits each time.
            // This uses fields up.
            for (int i = 7; i >= 0; --i, fields >>= 8)
                info[i] = (std::uint8_t) fields;
            // The MD5 of the audio takes the 16 bytes right after the packed fields.
            std::fill_n (info + 8, 16, 0);
            file.replaceWithData (bytes.getData(), bytes.getSize());
        };
        // Each of the three files contradicts its frames in one property only: mono frames under a
        // stereo header, 24-bit frames under a 16-bit one, 48000 Hz frames under 44100.
        contradicted ("channels.flac", 1, 16, 2, 16, 48000);
        contradicted ("bits.flac", 2, 24, 2, 16, 48000);
        contradicted ("rate.flac", 2, 16, 2, 16, 44100);

        // alias is a link to folder, so folder/new.wav and alias/new.wav are one file under two
        // paths, although it does not exist yet.
        dir.getChildFile ("folder").createDirectory();
        dir.getChildFile ("folder").createSymbolicLink (dir.getChildFile ("alias"), false);
        out.replaceWithText (kSentinel);
    }

    // The name may contain a subfolder or name nothing that exists, as "nowhere/out.wav" does. An
    // empty name, from a bare "@", gives the fixture folder itself.
    juce::String path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName(); }

    // Has to match what the constructor leaves behind, folder and link included, since strayFiles
    // looks at directories too. A new fixture missing here makes each error case fail. A listed
    // name that is absent goes unnoticed.
    juce::StringArray fixtures() const
    {
        return { "in.wav",        "out.wav",       "three.wav",   "notaudio.wav",  "garbage.state", "wrongroot.state",
                 "hostile.state", "folder",        "cut.wav",     "cut.aiff",      "deep.state",    "cut.flac",
                 "damaged.flac",  "alias",         "silent.wav",  "channels.flac", "bits.flac",     "rate.flac",
                 "huge.aiff",     "two-comm.aiff", "control.aiff" };
    }
};

// One command line that must be refused, with the exit code and message expected.
struct ErrorCase
{
    // Only a leading "@" is replaced. "--binaural=@p.wav" reaches the tool as written, which is
    // enough for a case that is refused for giving a file at all.
    std::vector<juce::String> args; // "@name" is a file in the fixture folder
    int exitCode;
    // A fragment searched for anywhere in the error output. Messages about files start at the
    // file's name, because the folder before it differs from run to run.
    const char* message;
    // Last and with a default, so a row can leave it out and run with stdout as a file.
    bool throughPipe = false; // stdout a pipe, not a file
};

// Each row should hold a single mistake, or the message could be about another one. Some values
// sit just past a limit on purpose: 140.00000001 becomes exactly 140 as a float, so it is refused
// only if the range is checked at higher precision.
const ErrorCase kErrorCases[] = {
    // The command line itself is wrong: 2.
    { {}, 2, "missing command" },
    { { "frobnicate" }, 2, "unknown command 'frobnicate'" },
    { { "render", "@in.wav" }, 2, "render needs INPUT and OUTPUT" },
    { { "render", "@in.wav", "@out.wav", "@extra.wav" }, 2, "unexpected argument" },
    { { "render", "@in.wav", "@out.wav", "--layout", "9.1.6" }, 2, "unknown layout '9.1.6'" },
    { { "render", "@in.wav", "@out.wav", "--layout=stereo" }, 2, "unknown layout 'stereo'" },
    { { "render", "@in.wav", "@out.wav", "--layout" }, 2, "--layout needs a value" },
    { { "render", "@in.wav", "@out.wav", "--layout", "5.1", "--layout", "7.1" }, 2, "--layout given more than once" },
    { { "render", "@in.wav", "@out.wav", "--set", "Weight-C=-3" },
      2,
      "unknown parameter 'Weight-C' (valid: ui_spread, ui_tilt, keep_LR," },
    { { "render", "@in.wav", "@out.wav", "--set", "weight-C=3" }, 2, "weight-C: 3 is outside the range -70 to 0 dB" },
    { { "render", "@in.wav", "@out.wav", "--set", "lfe_freq=20" },
      2,
      "lfe_freq: 20 is outside the range 40 to 140 Hz" },
    { { "render", "@in.wav", "@out.wav", "--set", "ui_spread=-90.5" }, 2, "outside the range -90 to 90" },
    { { "render", "@in.wav", "@out.wav", "--set", "lfe_freq=140.00000001" },
      2,
      "lfe_freq: 140.00000001 is outside the range 40 to 140 Hz" },
    // Stepped parameters would round a fraction silently.
    { { "render", "@in.wav", "@out.wav", "--set", "keep_LR=0.5" },
      2,
      "keep_LR: 0.5 is not one of the whole values from 0 to 1" },
    { { "render", "@in.wav", "@out.wav", "--set", "lfe_mode=0.49" },
      2,
      "lfe_mode: 0.49 is not one of the whole values from 0 to 2" },
    { { "render", "@in.wav", "@out.wav", "--preset", "" }, 2, "--preset needs a preset name or file" },
    { { "render", "@in.wav", "@out.wav", "--set", "weight-C=loud" }, 2, "'loud' is not a number" },
    { { "render", "@in.wav", "@out.wav", "--set", "weight-C=nan" }, 2, "'nan' is not a number" },
    { { "render", "@in.wav", "@out.wav", "--set", "weight-C=-3dB" }, 2, "'-3dB' is not a number" },
    { { "render", "@in.wav", "@out.wav", "--set", "weight-C" }, 2, "--set expects ID=VALUE" },
    { { "render", "@in.wav", "@out.wav", "--preset", "9.1 Speakers" }, 2, "unknown preset '9.1 Speakers'" },
    { { "render", "@in.wav", "@out.wav", "--bits", "8" }, 2, "--bits must be 16, 24 or 32f" },
    { { "render", "@in.wav", "@out.wav", "--block-size", "0" },
      2,
      "--block-size must be a whole number from 1 to 65536" },
    { { "render", "@in.wav", "@out.wav", "--block-size", "12.5" }, 2, "--block-size must be" },
    { { "render", "@in.wav", "@out.wav", "--loud" }, 2, "unknown option '--loud'" },
    { { "render", "@in.wav", "@out.wav", "--sofa", "@in.wav" },
      2,
      "--sofa, --hrtf-eq, --lfe-gain and --binaural-level shape the preview, so they need --binaural" },
    { { "render", "@in.wav", "@out.wav", "--binaural-level", "match" }, 2, "so they need --binaural" },
    { { "render", "@in.wav", "@out.wav", "--binaural", "@p.wav", "--binaural-level", "loud" },
      2,
      "--binaural-level must be rule or match, got 'loud'" },
    { { "binaural", "@in.wav", "@p.wav", "--binaural-level=" }, 2, "--binaural-level must be rule or match, got ''" },
    { { "render", "@in.wav", "@out.wav", "--binaural", "@p.wav", "--hrtf-eq", "flat" },
      2,
      "--hrtf-eq must be diffuse-field or none" },
    { { "render", "@in.wav", "@out.wav", "--binaural", "@p.wav", "--lfe-gain", "30" },
      2,
      "--lfe-gain must be a number from -40 to 20" },
    { { "render", "@in.wav", "@out.wav", "--binaural", "-" }, 2, "--binaural needs a file name for the preview" },
    { { "render", "@in.wav", "@out.wav", "--binaural", "@out.wav" }, 2, "--binaural must name a file of its own" },
    { { "render", "@in.wav", "--output-dir", "@", "--binaural=@p.wav" },
      2,
      "with --output-dir, --binaural takes no file" },
    { { "binaural", "@in.wav" }, 2, "binaural needs BED and PREVIEW" },
    { { "binaural", "@in.wav", "@in.wav" }, 2, "PREVIEW must not be the same file as BED" },
    { { "binaural", "@in.wav", "@p.wav", "--layout", "5.1" }, 2, "unknown option '--layout' for binaural" },
    { { "render", "@in.wav", "@out.wav", "--adm=yes" }, 2, "--adm takes no value" },
    { { "render", "@in.wav", "@out.wav", "--adm", "--bits", "32f" }, 2, "--adm needs --bits 16 or 24" },
    { { "render", "@in.wav", "--output-dir", "@folder", "--bits", "32f", "--adm" }, 2, "--adm needs --bits 16 or 24" },
    { { "render", "@in.wav", "@in.wav" }, 2, "OUTPUT is the same file as INPUT" },
    { { "render", "@in.wav", "@out.wav", "--report", "@out.wav" }, 2, "--report must not be the same file as OUTPUT" },
    // A file that does not exist yet, named through a symbolically linked folder.
    { { "render", "@in.wav", "@folder/new.wav", "--report", "@alias/new.wav" },
      2,
      "--report must not be the same file as OUTPUT" },
    { { "params", "extra" }, 2, "params takes no arguments" },
    { { "render", "@in.wav", "@out.wav", "--match-loudness", "--target-lufs", "-23" },
      2,
      "--match-loudness and --target-lufs cannot be used together" },
    { { "render", "@in.wav", "@out.wav", "--target-lufs", "-71" }, 2, "--target-lufs must be a number from -70 to 0" },
    { { "render", "@in.wav", "@out.wav", "--target-lufs", "loud" }, 2, "--target-lufs must be a number" },
    { { "render", "@in.wav", "@out.wav", "--true-peak-max", "0.5" },
      2,
      "--true-peak-max must be a number from -30 to 0" },
    { { "render", "@in.wav", "@out.wav", "--match-loudness=yes" }, 2, "--match-loudness takes no value" },
    { { "render", "@in.wav", "-", "--report", "-" }, 2, "OUTPUT and --report cannot both be '-'" },
    // Standard output named by its path is the file '-' writes, a file or a pipe.
    { { "render", "@in.wav", "-", "--binaural", "/dev/stdout" },
      2,
      "--binaural must name a file of its own, not OUTPUT '-' (standard output)" },
    { { "render", "@in.wav", "-", "--binaural", "/dev/stdout" },
      2,
      "--binaural must name a file of its own, not OUTPUT '-' (standard output)",
      true },
    { { "render", "@in.wav", "-", "--report", "/dev/stdout" },
      2,
      "--report must not be the same file as OUTPUT '-' (standard output)" },
    { { "render", "@in.wav", "-", "--report-html", "/dev/stdout" },
      2,
      "--report-html must not be the same file as OUTPUT '-' (standard output)",
      true },
    { { "render", "@in.wav", "@out.wav", "--report", "-", "--report-html", "/dev/stdout" },
      2,
      "--report-html must not be the same file as --report '-' (standard output)" },
    { { "render", "@in.wav", "--output-dir", "@folder", "--report", "-" },
      2,
      "with --output-dir, --report names a folder, not '-'" },
    { { "render", "@in.wav", "@out.wav", "--report-html", "-" }, 2, "--report-html needs a file name, not '-'" },
    { { "render", "@in.wav", "@out.wav", "--report-html", "@out.wav" },
      2,
      "--report-html must not be the same file as OUTPUT" },
    { { "render", "@in.wav", "@out.wav", "--report", "@r.json", "--report-html", "@r.json" },
      2,
      "--report-html must not be the same file as --report" },
    { { "render", "@in.wav", "--output-dir", "@folder", "--report-html", "@page.html" },
      2,
      "with --output-dir, --report DIR writes each output's page beside its JSON" },

    // The command line is fine but the files are not: 1.
    { { "render", "@missing.wav", "@out.wav" }, 1, "missing.wav' does not exist" },
    { { "render", "@folder", "@out.wav" }, 1, "folder' is a folder" },
    { { "render", "@notaudio.wav", "@out.wav" }, 1, "not a WAV, AIFF or FLAC file" },
    { { "render", "@three.wav", "@out.wav" }, 1, "has 3 channels; only mono and stereo" },
    { { "render", "@cut.wav", "@out.wav" }, 1, "cut.wav' is truncated: its header promises 4800 frames" },
    { { "render", "@cut.aiff", "@out.wav" }, 1, "cut.aiff' is truncated: its header promises 4800 frames" },
    { { "render", "@huge.aiff", "@out.wav" }, 1, "huge.aiff' is truncated: its header promises 2147483664 frames" },
    { { "render", "@two-comm.aiff", "@out.wav" }, 1, "two-comm.aiff' has COMM chunks that disagree about its audio" },
    { { "render", "@control.aiff", "@out.wav" },
      1,
      "control.aiff' uses AIFF-C compression '??[2', which orvane-upmix cannot decode" },
    { { "render", "@in.wav", "@out.wav", "--preset", "@garbage.state" },
      1,
      "garbage.state' is not a valid Orvane Upmix state" },
    { { "render", "@in.wav", "@out.wav", "--preset", "@wrongroot.state" },
      1,
      "wrongroot.state' is not a valid Orvane Upmix state" },
    { { "render", "@in.wav", "@out.wav", "--preset", "@hostile.state" },
      1,
      "hostile.state' is not a valid Orvane Upmix state" },
    { { "render", "@in.wav", "@out.wav", "--preset", "@deep.state" },
      1,
      "deep.state' is not a valid Orvane Upmix state" },
    { { "render", "@cut.flac", "@out.wav" },
      1,
      "cut.flac' is truncated: its header promises 48000 frames but the stream ends after " },
    { { "render", "@damaged.flac", "@out.wav" }, 1, "damaged.flac' is corrupt: " },
    { { "render", "@channels.flac", "@out.wav" }, 1, "channels.flac' is corrupt: a frame's channels" },
    { { "render", "@bits.flac", "@out.wav" }, 1, "bits.flac' is corrupt: a frame's channels, bit depth" },
    { { "render", "@rate.flac", "@out.wav" }, 1, "rate.flac' is corrupt: a frame's channels, bit depth" },
    { { "render", "@in.wav", "@out.wav", "--preset", "@folder" }, 1, "folder' is not a file" },
    { { "render", "@silent.wav", "@out.wav", "--target-lufs", "-23" },
      1,
      "the output is silent or shorter than 0.4 s, so its loudness cannot be measured" },
    { { "render", "@in.wav", "@out.wav", "--match-loudness" },
      1,
      "the input is silent or shorter than 0.4 s, so its loudness cannot be measured" },
    { { "render", "@in.wav", "@nowhere/out.wav" }, 1, "the folder does not exist" },
    { { "render", "@in.wav", "@folder" }, 1, "folder': it is a folder" },
    // The render itself could succeed, but the report cannot be written: OUTPUT must stay as it was.
    { { "render", "@in.wav", "@out.wav", "--report", "@nowhere/report.json" },
      1,
      "report.json': the folder does not exist" },
    { { "render", "@in.wav", "@out.wav", "--report-html", "@nowhere/page.html" },
      1,
      "page.html': the folder does not exist" },
};

// Runs each row against its own fixture and checks the refusal from all sides: exit code, message,
// stdout, the existing OUTPUT and the folder's contents.
TEST (CommandErrors, OneLineMessageExitCodeAndOutputUntouched)
{
    for (const auto& c : kErrorCases)
    {
        // Built anew for each row, so a case that damages a file cannot affect the ones after it.
        Fixture fixture;
        juce::StringArray args;
        for (const auto& a : c.args)
            args.add (a.startsWith ("@") ? fixture.path (a.substring (1)) : a);

        // Names the failing row by its expanded arguments. The " | cat" tells apart the two
        // /dev/stdout rows that differ only in what stdout is.
        SCOPED_TRACE (args.joinIntoString (" ") + (c.throughPipe ? " | cat" : ""));
        const auto run = c.throughPipe ? runToolThroughPipe (args, fixture.dir) : runTool (args, fixture.dir);

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.err.startsWith ("orvane-upmix: error: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        // The first line break has to be the last character, so there is exactly one. Empty output
        // would pass here (-1 equals 0 - 1) but fails the prefix check above.
        EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << "one line: " << run.err;
        // Matters most where OUTPUT or --report is '-': nothing may reach stdout before the
        // command is refused.
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_EQ (fixture.out.loadFileAsString(), kSentinel);
        // Catches a temporary or half-written file left in the folder. Comparing the joined names
        // makes a failure print them.
        EXPECT_EQ (strayFiles (fixture.dir, fixture.fixtures()).joinIntoString (", "), "");
    }
}

// Stops two long commands with SIGINT and checks that neither has touched OUTPUT or left a file
// behind.
TEST (CommandErrors, InterruptedRenderLeavesOutputAsItWas)
{
    Fixture fixture;
    // Replaces the 0.1 s input by 60 s, which is 2880000 frames and, in one-sample blocks, as many
    // calls to process.
    writeAudio (fixture.in, testSignal (48000 * 60));

    // One-sample blocks make a minute of audio take far longer than the wait below; so does an hour of demo.
    const juce::StringArray commands[] = {
        { "render", fixture.in.getFullPathName(), fixture.out.getFullPathName(), "--block-size", "1" },
        { "demo", fixture.out.getFullPathName(), "--seconds", "3600" },
    };
    // Both commands share one fixture, since an interrupted run must leave it unchanged. If the
    // first one damages OUTPUT, the second reports that too.
    for (const auto& args : commands)
    {
        SCOPED_TRACE (args[0]);
        const auto run = runInterrupted (args, fixture.dir);

        // Together with the message below this shows that the tool handles the signal itself: the
        // default action of SIGINT ends a process without printing anything.
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains ("interrupted")) << run.err;
        EXPECT_EQ (fixture.out.loadFileAsString(), kSentinel);
        EXPECT_EQ (strayFiles (fixture.dir, fixture.fixtures()).joinIntoString (", "), "");
    }
}

TEST (CommandErrors, HelpAndListingsSucceed)
{
    const auto dir = testFolder();

    const auto help = runTool ({ "--help" }, dir);
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.out.contains ("orvane-upmix render INPUT OUTPUT"));

    const auto params = runTool ({ "params" }, dir);
    EXPECT_EQ (params.exitCode, 0);
    // trimEnd() drops the final line break, which could otherwise count as one more, empty line.
    auto lines = juce::StringArray::fromLines (params.out.trimEnd());
    // One heading line, then one line per parameter. ASSERT ends the test on a wrong count,
    // because the checks below pair lines with table entries by position.
    ASSERT_EQ (lines.size(), 1 + orvane::kNumParameters);
    for (int i = 0; i < orvane::kNumParameters; ++i)
    {
        const auto& info = orvane::kParameters[i];
        // Padding between columns yields empty tokens, so only the first column, the id, can be
        // picked by index. The others are searched for in the whole line.
        const auto columns = juce::StringArray::fromTokens (lines[i + 1], " ", "");
        EXPECT_EQ (columns[0], info.id);
        // The added space keeps a name from matching as the mere beginning of a longer word.
        EXPECT_TRUE (lines[i + 1].contains (juce::String (info.name) + " ")) << lines[i + 1];
        // The limits are formatted by juce::String, so the tool has to print them in the same
        // form, with " .. " between them.
        EXPECT_TRUE (lines[i + 1].contains (juce::String (info.minimum) + " .. " + juce::String (info.maximum)))
            << lines[i + 1];
    }
    EXPECT_TRUE (lines[17].contains ("Hz")) << "lfe_freq carries its unit";

    // Has to be in place before the tool runs: the checks below expect factory presets and nothing
    // else, which a user's own presets would upset.
    const ScopedHome emptyHome (dir);
    const auto presets = runTool ({ "presets" }, dir);
    EXPECT_EQ (presets.exitCode, 0);
    lines = juce::StringArray::fromLines (presets.out.trimEnd());
    ASSERT_EQ (lines.size(), orvane::kNumFactoryPresets);
    // The listing must follow the order of kFactoryPresets, each line being the word "factory", a
    // tab and the name, with nothing after it.
    for (int i = 0; i < orvane::kNumFactoryPresets; ++i)
        EXPECT_EQ (lines[i], juce::String ("factory\t") + orvane::kFactoryPresets[i].name);
}
} // namespace

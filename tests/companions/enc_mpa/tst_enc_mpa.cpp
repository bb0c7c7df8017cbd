// SPDX-License-Identifier: MIT
// qb_enc_mpa.so as the module uses it: preset defaults, the settings check with its verdicts and
// messages, the handlers it is given, and the message list.
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <QtTest>

#include "enc_support.h"

using namespace enc_test;

namespace {

using Case = SettingsCase;

// Builds one settings case for the data tables. The last argument is a bitrate index, not kbit/s,
// and its meaning depends on layer and frequency: index 11 is 224 kbit/s in c(M2, 48000, 2, 0, 11)
// but 112 kbit/s in Layer 2 at 22050 Hz. Modes are 0 stereo, 1 joint stereo, 2 dual channel and 3
// mono.
Case c(int32_t preset, int32_t frequency, int32_t layer, int32_t mode, int32_t index)
{
    // Fields not set here keep the defaults of SettingsCase; rows change them by chaining psy(),
    // emph() and bits() on the returned copy.
    Case k;
    k.preset = preset;
    k.frequency = frequency;
    k.layer = layer;
    k.mode = mode;
    k.index = index;
    return k;
}

// A typed empty list, so that it can be streamed into a QStringList column: Qt Test requires each
// value in a row to have exactly its column's type.
const QStringList none;

// The presets by number, with the frequencies their formats take.
struct PresetRow
{
    // The number goes into the library calls as it stands, both for the defaults and for the
    // check.
    int32_t number;
    const char* name;
    // Must not be empty and must end with the highest rate: defaults_data() takes back() as the
    // frequency to which defaultIndex applies.
    std::vector<int32_t> frequencies;
    // A bitrate index. In Layer 2 at these frequencies 11 is 224, 12 is 256 and 14 is 384 kbit/s.
    int32_t defaultIndex; // at 32/44.1/48 kHz
    bool otherAudio;      // the format normally carries no MPEG Layer I/II audio
};

// In ascending order, the lower sampling frequencies (LSF) first and then the three of MPEG-1, so
// back() is 48000.
const std::vector<int32_t> kSix = {16000, 22050, 24000, 32000, 44100, 48000};
const std::vector<int32_t> kMpeg1Rates = {32000, 44100, 48000};

// The one table behind defaults_data(), defaultsPassTheirOwnCheck_data() and
// defaultsWriteOnlyTheNineFields(). A preset added here is covered by all three without further
// rows.
const std::vector<PresetRow>& presetRows()
{
    // Built on the first call, which comes from a running test, so the namespace-scope frequency
    // vectors copied into the rows are already constructed. The returned reference stays valid
    // until the program ends.
    static const std::vector<PresetRow> rows = {
        {MPA_PRESET_MPEG1, "MPEG-1", kMpeg1Rates, 11, false},
        {MPA_PRESET_MPEG1_VCD, "MPEG-1 VideoCD", {44100}, 11, false},
        {MPA_PRESET_MPEG2, "MPEG-2", kSix, 11, false},
        {MPA_PRESET_MPEG2_SVCD, "MPEG-2 SuperVCD", {44100}, 11, false},
        {MPA_PRESET_MPEG2_DVD, "MPEG-2 DVD", {48000}, 11, false},
        {MPA_PRESET_MPEG2_DVB, "MPEG-2 DVB", kMpeg1Rates, 12, false},
        {MPA_PRESET_MPEG2_MICROMV, "MPEG-2 MICROMV", {48000}, 14, false},
        {MPA_PRESET_MPEG2_DVHS, "MPEG-2 DVHS", kMpeg1Rates, 14, false},
        {MPA_PRESET_MPEG2_ATSC, "MPEG-2 ATSC", kSix, 11, true},
        {MPA_PRESET_MPEG2_ATSC_HI, "MPEG-2 ATSC high", kSix, 11, true},
        {MPA_PRESET_MPEG1_DVD, "MPEG-1 DVD", {48000}, 11, false},
        {MPA_PRESET_MPEG2_DVD_VR, "MPEG-2 DVD-VR", {48000}, 11, false},
        {MPA_PRESET_MPEG1_DVD_VR, "MPEG-1 DVD-VR", {48000}, 11, false},
        {MPA_PRESET_MPEG2_HDV_HD1, "MPEG-2 HDV HD1", {48000}, 14, false},
        {MPA_PRESET_MPEG2_HDV_HD2, "MPEG-2 HDV HD2", {48000}, 14, false},
        {MPA_PRESET_MPEG2_D10, "MPEG-2 D10", kSix, 11, true},
        {MPA_PRESET_MPEG2_CABLELABS, "MPEG-2 CableLabs", kSix, 11, true},
        {MPA_PRESET_MPEG2_HD_DVD, "MPEG-2 HD DVD", kSix, 11, true},
        {MPA_PRESET_MPEG2_BLURAY, "MPEG-2 Blu-ray Disc", kSix, 11, true},
        {MPA_PRESET_AVC_HD, "AVC HD", kSix, 11, true},
    };
    return rows;
}

// Each captured message came through the handler of its own kind.
bool kindsConsistent()
{
    // With nothing captured the loop does not run and the result is true, so callers compare the
    // expected ids as well.
    for (const Captured& m : captured()) {
        // A negative id is no message number and must not reach the cast below.
        if (m.id < 0)
            return false;
        const auto id = static_cast<qb::enc::Message>(m.id);
        // The kind tells which handler received the message, the id tells which message it was. A
        // warning sent through the error handler has Kind::Error but fails isError(), so none of
        // the three pairs fits.
        const bool fits = (m.kind == Kind::Error && qb::enc::isError(id)) ||
                          (m.kind == Kind::Warning && qb::enc::isWarning(id)) ||
                          (m.kind == Kind::Info && qb::enc::isInfo(id));
        if (!fits)
            return false;
    }
    return true;
}

} // namespace

// Lets QVariant hold a Case, which addColumn<Case>() and QFETCH need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and before the first use in the
// class.
Q_DECLARE_METATYPE(Case)

class TestEncMpa : public QObject
{
    Q_OBJECT

private:
    // Loaded once with the test object and shared by all the test functions.
    EncLibrary lib;

    // Runs the check on a case and returns its raw verdict, where 0 means accepted. Messages are
    // only captured, so a caller that wants to look at them opens a CaptureScope first and keeps
    // it open while it reads them.
    int32_t runCheck(const Case& k)
    {
        // The record has to outlive the call, as the check gets only a raw pointer to it.
        const auto s = k.settings();
        return lib.check(&getResource, s.get(), k.preset, k.frequency, 0, nullptr);
    }

private slots:
    // Qt Test calls this before the other test functions and runs none of them if it fails, which
    // is why they use lib without testing it again.
    void initTestCase() { QVERIFY2(lib.ok(), lib.error.c_str()); }

    void exportsOnlyTheProtocol()
    {
        // The lookup is by plain C name, so these two must be exported without C++ mangling.
        QVERIFY(qb::dynlib::symbol<void*>(lib.handle, "mpegOutAudioDefaults"));
        QVERIFY(qb::dynlib::symbol<void*>(lib.handle, "mpegOutAudioChkSettings"));
        // The library's own functions stay hidden.
        QVERIFY(!qb::dynlib::symbol<void*>(lib.handle, "_ZN2qb3enc10findPresetEi"));
    }

    void messageList()
    {
        // Lives outside the loop, so that each format is compared with all those before it.
        std::set<std::string> seen;
        // Names and formats are parallel arrays indexed by the message number.
        for (int i = 0; i < qb::enc::MessageCount; ++i) {
            const char* format = qb::enc::kMessageFormats[i];
            const QByteArray what = QByteArray(qb::enc::kMessageNames[i]) + ": " + format;
            // Must come first: QVERIFY2 leaves the function on failure, so the last-character test
            // below never computes strlen(format) - 1 for an empty text.
            QVERIFY2(format[0] != '\0', what);
            // The count is negative when a format holds a conversion that is not allowed, such as
            // a width or a float.
            QVERIFY2(qb::enc::formatConversionCount(format) >= 0, what);
            QVERIFY2(std::strpbrk(format, "\n\r\t") == nullptr, what);
            QVERIFY2(format[std::strlen(format) - 1] != ' ', what);
            // The limit is on the format before its arguments are filled in. The finished text may
            // be longer: the Blu-ray Disc line in messageTexts_data() has 80 characters.
            QVERIFY2(std::strlen(format) <= 72, what);
            // Printable ASCII only. A byte from 0x80 up fails whether char is signed (it is
            // negative, below 0x20) or unsigned (it is not below 0x7f).
            for (const char* p = format; *p; ++p)
                QVERIFY2(*p >= 0x20 && *p < 0x7f, what);
            // Translations are looked up by the format's text, so no two may be equal.
            QVERIFY2(seen.insert(format).second, what);
        }
        QCOMPARE(qb::enc::kErrorCount > 0 && qb::enc::kWarningCount > 0, true);
        // One known message of each kind, to tie the three predicates to the right ranges of the
        // list.
        QVERIFY(qb::enc::isError(qb::enc::ErrNoSettings));
        QVERIFY(qb::enc::isWarning(qb::enc::WrnPrivateBit));
        QVERIFY(qb::enc::isInfo(qb::enc::InfStream));
    }

    // Each row gives a format and the letters expected from asking for conversion 0, 1, 2 and so
    // on until the end or the first one not allowed.
    void conversionSequence_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("conversions"); // letters, or "?" when not allowed

        QTest::newRow("no conversion") << QByteArray("No settings to check") << QByteArray("");
        // A doubled percent sign prints a character and takes no argument, so it adds no letter
        // and the d is conversion 0.
        QTest::newRow("literal percent") << QByteArray("100%% at %d Hz") << QByteArray("d");
        QTest::newRow("name then numbers")
            << QByteArray("%s braucht %d Hz, nicht %d Hz") << QByteArray("sdd");
        QTest::newRow("width not allowed") << QByteArray("%5d Hz") << QByteArray("?");
        // Letters before the bad conversion are still reported: number 0 gives s, number 1 gives
        // the question mark.
        QTest::newRow("float not allowed") << QByteArray("%s %f") << QByteArray("s?");
    }

    // What a translation of a format is compared by: the same letters in the same order.
    void conversionSequence()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, conversions);
        QByteArray got;
        // No upper bound is needed for these formats: a number past the last conversion gives 0.
        // The question mark ends the loop too, since the expected string holds it once, as its
        // last letter.
        for (int n = 0;; ++n) {
            const char letter = qb::enc::formatConversion(format.constData(), n);
            if (letter == 0)
                break;
            got += letter;
            if (letter == '?')
                break;
        }
        QCOMPARE(got, conversions);
        // Unlike the letter-by-letter query, the count judges the whole format: "%s %f" gives -1,
        // not 1, although its first conversion is allowed.
        QCOMPARE(qb::enc::formatConversionCount(format.constData()),
                 conversions.contains('?') ? -1 : int(conversions.size()));
    }

    // Expected default bitrate index by preset and frequency. The loop covers each preset at its
    // highest frequency; the rows after it cover the switch to the LSF default and the presets
    // that do not take part in it.
    void defaults_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("index");

        for (const PresetRow& row : presetRows()) {
            // The highest rate of each preset is an MPEG-1 one, where the row's defaultIndex
            // holds.
            const int32_t hz = row.frequencies.back();
            QTest::addRow("%s at %d Hz", row.name, hz) << row.number << hz << row.defaultIndex;
        }
        // Presets that take the lower sampling frequencies default to 128 kbit/s there.
        QTest::newRow("MPEG-2 at 16000 Hz: LSF 128") << MPA_PRESET_MPEG2 << 16000 << 12;
        // Index 12 reads as 128 kbit/s in Layer 2 at the lower frequencies, though the same index
        // is 256 kbit/s at 48000 Hz.
        QTest::newRow("MPEG-2 at 22050 Hz: LSF 128") << MPA_PRESET_MPEG2 << 22050 << 12;
        QTest::newRow("MPEG-2 at 24000 Hz: LSF 128") << MPA_PRESET_MPEG2 << 24000 << 12;
        // The lowest MPEG-1 frequency, just above the LSF group, so the default is back to index
        // 11.
        QTest::newRow("MPEG-2 at 32000 Hz: 224") << MPA_PRESET_MPEG2 << 32000 << 11;
        QTest::newRow("ATSC at 22050 Hz: LSF 128") << MPA_PRESET_MPEG2_ATSC << 22050 << 12;
        QTest::newRow("AVC HD at 24000 Hz: LSF 128") << MPA_PRESET_AVC_HD << 24000 << 12;
        // 7 is no preset number; the defaults then follow MPEG-2, including its switch at the
        // lower frequencies.
        QTest::newRow("unknown preset at 16000 Hz: LSF 128") << 7 << 16000 << 12;
        QTest::newRow("unknown preset at 48000 Hz: MPEG-2's 224") << 7 << 48000 << 11;
        // A frequency that has not been filled in is no error for the defaults; it gets the same
        // index as the MPEG-1 rates.
        QTest::newRow("frequency 0: MPEG-1 list") << MPA_PRESET_MPEG2 << 0 << 11;
        // A preset without the lower frequencies keeps its own default; the check objects.
        QTest::newRow("MPEG-1 at 22050 Hz keeps 224") << MPA_PRESET_MPEG1 << 22050 << 11;
        QTest::newRow("DVD at 24000 Hz keeps 224") << MPA_PRESET_MPEG2_DVD << 24000 << 11;
        // DVB's own default and the LSF default are both index 12, so it is the MPEG-1, DVD and
        // HDV rows that show a preset keeping its index instead of switching.
        QTest::newRow("DVB at 24000 Hz keeps 256") << MPA_PRESET_MPEG2_DVB << 24000 << 12;
        QTest::newRow("HDV at 16000 Hz keeps 384") << MPA_PRESET_MPEG2_HDV_HD1 << 16000 << 14;
    }

    void defaults()
    {
        QFETCH(int, preset);
        QFETCH(int, frequency);
        QFETCH(int, index);

        auto s = std::make_unique<MPASettings>();
        // A non-zero fill makes a field that the library leaves unwritten show up. Most expected
        // values are 0, so a zeroed record would hide the omission.
        std::memset(s.get(), 0x5a, sizeof(MPASettings));
        // Set after the fill and before the call, because the defaults read the frequency from the
        // record to choose the bitrate index.
        s->audio_frequency = frequency;
        QCOMPARE(lib.defaults(s.get(), preset), 0);
        // From here the nine fields that the defaults write are compared; only the bitrate index
        // differs between rows.
        QCOMPARE(s->audio_layer, 2);
        QCOMPARE(s->audio_mode, 0);
        QCOMPARE(s->psych_model, 1);
        QCOMPARE(s->audio_bitrate, index);
        QCOMPARE(s->emphasis, 0);
        QCOMPARE(s->extension, 0);
        QCOMPARE(s->error_protection, 0);
        QCOMPARE(s->copyright, 0);
        QCOMPARE(s->original, 0);
    }

    // One row for each preset at each frequency its format takes, and the unknown preset 7 at all
    // six. Frequencies a preset refuses are left to check_data().
    void defaultsPassTheirOwnCheck_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QStringList>("warnings");

        for (const PresetRow& row : presetRows()) {
            // The formats that normally carry other audio still accept the settings, but with this
            // one warning even for their own defaults.
            const QStringList expected =
                row.otherAudio ? QStringList{"WrnNoMpegAudio"} : QStringList{};
            for (int32_t hz : row.frequencies)
                QTest::addRow("%s at %d Hz", row.name, hz) << row.number << hz << expected;
        }
        for (int32_t hz : kSix)
            QTest::addRow("unknown preset 7 at %d Hz", hz)
                << 7 << hz << QStringList{"WrnUnknownPreset"};
    }

    // A preset's defaults are accepted by its own check and raise no warning of the format.
    void defaultsPassTheirOwnCheck()
    {
        QFETCH(int, preset);
        QFETCH(int, frequency);
        QFETCH(QStringList, warnings);

        auto s = std::make_unique<MPASettings>();
        // Zeroed because the check reads the record afterwards, and the defaults fill only part of
        // it.
        std::memset(s.get(), 0, sizeof(MPASettings));
        s->audio_type = preset;
        // Has to be in place before the defaults are asked for. With MPEG-2 at 24000 Hz it leads
        // to index 12, at 48000 Hz to index 11.
        s->audio_frequency = frequency;
        lib.defaults(s.get(), preset);

        // Must be open while the check runs and while the lists are read below.
        CaptureScope scope;
        QCOMPARE(lib.check(&getResource, s.get(), preset, frequency, 0, nullptr), 0);
        QCOMPARE(idsOf(Kind::Error), none);
        QCOMPARE(idsOf(Kind::Warning), warnings);
        // Accepted settings produce at least the stream figures, so an empty list would mean that
        // the information handler was not reached.
        QVERIFY(!idsOf(Kind::Info).isEmpty());
        QVERIFY(kindsConsistent());
    }

    // The defaults write the nine fields and nothing else of the record.
    void defaultsWriteOnlyTheNineFields()
    {
        // Three numbers that are no preset, so that the fallback for unknown presets is held to
        // the same rule.
        std::vector<int32_t> numbers{7, -1, 4096};
        for (const PresetRow& row : presetRows())
            numbers.push_back(row.number);
        for (int32_t preset : numbers) {
            // One lower and one MPEG-1 frequency, to run both choices of the default bitrate.
            for (int32_t hz : {24000, 48000}) {
                auto s = std::make_unique<MPASettings>();
                auto* bytes = reinterpret_cast<unsigned char*>(s.get());
                // A pattern in which neighbouring bytes differ and which repeats only after 256
                // bytes: byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps to 6. A stray
                // write of zeros or of a copied block would be noticed.
                for (size_t i = 0; i < sizeof(MPASettings); ++i)
                    bytes[i] = static_cast<unsigned char>(i * 7 + 3);
                // Written over the pattern but before the snapshot, so these two do not count as
                // changes.
                s->audio_type = preset;
                s->audio_frequency = hz;
                MPASettings before;
                std::memcpy(&before, s.get(), sizeof before);

                lib.defaults(s.get(), preset);
                const auto* old = reinterpret_cast<const unsigned char*>(&before);
                // 36 bytes are nine 32-bit fields. The comparison relies on the fields written by
                // the defaults standing together at the start of the record; a change to that
                // layout must change this offset too.
                QVERIFY2(std::memcmp(bytes + 36, old + 36, sizeof(MPASettings) - 36) == 0,
                         qPrintable(QString("preset %1 at %2 Hz").arg(preset).arg(hz)));
            }
        }
    }

    // A null record gives a non-zero result instead of being dereferenced.
    void defaultsOfNullRecord() { QVERIFY(lib.defaults(nullptr, MPA_PRESET_MPEG2) != 0); }

    // One row for each rule of the check: settings, verdict, then the ids of the errors and of the
    // warnings. A warning alone leaves the verdict at 0; an error makes it 1. The lists are
    // compared with their order, so a row must name the ids in the order they are reported.
    void check_data()
    {
        QTest::addColumn<Case>("settings");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("warnings");

        const int32_t M1 = MPA_PRESET_MPEG1, M2 = MPA_PRESET_MPEG2, VCD = MPA_PRESET_MPEG1_VCD,
                      SVCD = MPA_PRESET_MPEG2_SVCD, DVD = MPA_PRESET_MPEG2_DVD,
                      DVD1 = MPA_PRESET_MPEG1_DVD, VR2 = MPA_PRESET_MPEG2_DVD_VR,
                      VR1 = MPA_PRESET_MPEG1_DVD_VR, DVB = MPA_PRESET_MPEG2_DVB,
                      MMV = MPA_PRESET_MPEG2_MICROMV, DVHS = MPA_PRESET_MPEG2_DVHS,
                      HD1 = MPA_PRESET_MPEG2_HDV_HD1, HD2 = MPA_PRESET_MPEG2_HDV_HD2;
        const QStringList noAudio{"WrnNoMpegAudio"};

        // What no Layer I/II stream can carry.
        QTest::newRow("MPEG-2 224 stereo at 48 kHz passes")
            << c(M2, 48000, 2, 0, 11) << 0 << none << none;
        QTest::newRow("Layer 3 rejected")
            << c(M2, 48000, 3, 0, 11) << 1 << QStringList{"ErrLayer"} << none;
        QTest::newRow("Layer 0 rejected")
            << c(M2, 48000, 0, 0, 11) << 1 << QStringList{"ErrLayer"} << none;
        QTest::newRow("mode 4 rejected")
            << c(M2, 48000, 2, 4, 11) << 1 << QStringList{"ErrMode"} << none;
        QTest::newRow("mode -1 rejected")
            << c(M2, 48000, 2, -1, 11) << 1 << QStringList{"ErrMode"} << none;
        QTest::newRow("psychoacoustic model 2 passes")
            << c(M2, 48000, 2, 0, 11).psy(2) << 0 << none << none;
        QTest::newRow("psychoacoustic model 3 rejected")
            << c(M2, 48000, 2, 0, 11).psy(3) << 1 << QStringList{"ErrPsychModel"} << none;
        QTest::newRow("psychoacoustic model 0 rejected")
            << c(M2, 48000, 2, 0, 11).psy(0) << 1 << QStringList{"ErrPsychModel"} << none;
        // Emphasis is a two-bit code. Value 2 fits but is reserved, while 4 lies outside the
        // field, hence two different errors.
        QTest::newRow("reserved emphasis 2 rejected")
            << c(M2, 48000, 2, 0, 11).emph(2) << 1 << QStringList{"ErrEmphasisReserved"} << none;
        QTest::newRow("emphasis 4 rejected")
            << c(M2, 48000, 2, 0, 11).emph(4) << 1 << QStringList{"ErrEmphasis"} << none;
        QTest::newRow("emphasis 50/15 passes MPEG-2")
            << c(M2, 48000, 2, 0, 11).emph(1) << 0 << none << none;
        QTest::newRow("emphasis J.17 passes MPEG-1")
            << c(M1, 44100, 1, 0, 11).emph(3) << 0 << none << none;
        QTest::newRow("free format index 0 rejected")
            << c(M2, 48000, 2, 0, 0) << 1 << QStringList{"ErrBitrateIndex"} << none;
        // With index 0 refused as well, the usable indices are 1 to 14.
        QTest::newRow("forbidden index 15 rejected")
            << c(M2, 48000, 2, 0, 15) << 1 << QStringList{"ErrBitrateIndex"} << none;
        QTest::newRow("11025 Hz rejected")
            << c(M2, 11025, 2, 0, 11) << 1 << QStringList{"ErrFrequency"} << none;
        QTest::newRow("0 Hz rejected")
            << c(M2, 0, 2, 0, 11) << 1 << QStringList{"ErrFrequency"} << none;
        // The check goes on after an error, so that a user sees all faults in one run. The rules
        // that combine fields stay silent here: neither the bitrate/mode table nor the preset adds
        // an error to these six.
        QTest::newRow("all faults at once reported together")
            << c(M2, 1, 3, 5, 0).psy(0).emph(2) << 1
            << QStringList{"ErrLayer",        "ErrMode",     "ErrPsychModel", "ErrEmphasisReserved",
                           "ErrBitrateIndex", "ErrFrequency"}
            << none;

        // The Layer II bitrate/mode table at the MPEG-1 frequencies.
        QTest::newRow("L2 mono 224 at 48 kHz rejected")
            << c(M2, 48000, 2, 3, 11) << 1 << QStringList{"ErrMonoBitrate"} << none;
        // Index 10 is the highest bitrate for mono in this table; index 11, in the row above, is
        // already refused.
        QTest::newRow("L2 mono 192 at 48 kHz passes")
            << c(M2, 48000, 2, 3, 10) << 0 << none << none;
        QTest::newRow("L2 mono 32 at 32 kHz passes") << c(M1, 32000, 2, 3, 1) << 0 << none << none;
        // 80 kbit/s is refused although 64 kbit/s passes below: the two-channel rule is a set of
        // excluded bitrates (32, 48, 56 and 80), not a lower limit.
        QTest::newRow("L2 stereo 80 at 44.1 kHz rejected")
            << c(M1, 44100, 2, 0, 5) << 1 << QStringList{"ErrTwoChannelBitrate"} << none;
        QTest::newRow("L2 joint 32 at 32 kHz rejected")
            << c(M2, 32000, 2, 1, 1) << 1 << QStringList{"ErrTwoChannelBitrate"} << none;
        // Joint stereo and dual channel count as two channels, just like plain stereo.
        QTest::newRow("L2 dual 56 at 48 kHz rejected")
            << c(M2, 48000, 2, 2, 3) << 1 << QStringList{"ErrTwoChannelBitrate"} << none;
        QTest::newRow("L2 dual 64 at 48 kHz passes") << c(M2, 48000, 2, 2, 4) << 0 << none << none;
        // The bitrate/mode restriction belongs to Layer 2 at the MPEG-1 frequencies. This row and
        // the next use the two ends of the Layer 1 list, with the modes that Layer 2 would refuse
        // there.
        QTest::newRow("L1 mono 448 has no table") << c(M1, 48000, 1, 3, 14) << 0 << none << none;
        QTest::newRow("L1 stereo 32 has no table") << c(M1, 48000, 1, 0, 1) << 0 << none << none;
        // The same at the lower frequencies, where index 14 in Layer 2 is 160 kbit/s and index 1
        // is 8 kbit/s.
        QTest::newRow("LSF L2 mono 160 has no table")
            << c(M2, 24000, 2, 3, 14) << 0 << none << none;
        QTest::newRow("LSF L2 stereo 8 has no table") << c(M2, 16000, 2, 0, 1) << 0 << none << none;
        QTest::newRow("LSF L1 stereo 256 passes") << c(M2, 22050, 1, 0, 14) << 0 << none << none;

        // The four flags are judged one by one, and a value outside 0 and 1 only warns, so all
        // four warnings appear with verdict 0.
        QTest::newRow("header bits other than 0/1 warn")
            << c(M2, 48000, 2, 0, 11).bits(2, 3, -1, 5) << 0 << none
            << QStringList{"WrnPrivateBit", "WrnErrorProtection", "WrnCopyrightBit",
                           "WrnOriginalBit"};
        QTest::newRow("header bits 1 pass")
            << c(M2, 48000, 2, 0, 11).bits(1, 1, 1, 1) << 0 << none << none;

        // MPEG-1: its three frequencies only.
        QTest::newRow("MPEG-1 at 22050 Hz rejected")
            << c(M1, 22050, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequencies"} << none;
        // The general frequency error replaces the preset's own: 22050 Hz exists in MPEG and gets
        // ErrTargetFrequencies, 11025 Hz does not and gets ErrFrequency alone.
        QTest::newRow("MPEG-1 at 11025 Hz: no MPEG rate, one error")
            << c(M1, 11025, 2, 0, 11) << 1 << QStringList{"ErrFrequency"} << none;

        // Video CD.
        QTest::newRow("VCD 224 stereo passes") << c(VCD, 44100, 2, 0, 11) << 0 << none << none;
        QTest::newRow("VCD at 48 kHz rejected")
            << c(VCD, 48000, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequency"} << none;
        // At 22050 Hz index 12 is 128 kbit/s, a bitrate that VCD 2.0 takes in stereo. The warning
        // is still held back, since moving to VCD 2.0 would not cure the frequency.
        QTest::newRow("VCD 128 stereo at 22.05 kHz: no VCD 2.0 hint")
            << c(VCD, 22050, 2, 0, 12) << 1 << QStringList{"ErrTargetFrequency"} << none;
        QTest::newRow("VCD mono 96 at 48 kHz: no VCD 2.0 hint")
            << c(VCD, 48000, 2, 3, 6) << 1 << QStringList{"ErrTargetFrequency"} << none;
        // Index 11 is 112 kbit/s here, which neither Video CD version takes. So the bitrate error
        // is given beside the frequency error; only the hint depends on the frequency.
        QTest::newRow("VCD 112 stereo at 22.05 kHz: bitrate still refused")
            << c(VCD, 22050, 2, 0, 11) << 1
            << QStringList{"ErrTargetFrequency", "ErrTargetModeBitrate"} << none;
        // An index means another bitrate in Layer 1 (12 is 384 kbit/s), so the Layer 2 bitrate
        // rule of the preset is skipped once the layer is wrong.
        QTest::newRow("VCD Layer 1 rejected, no bitrate rule")
            << c(VCD, 44100, 1, 0, 12) << 1 << QStringList{"ErrTargetLayer"} << none;
        // Three outcomes for Video CD stereo: 224 kbit/s passes silently, 128, 192 and 384 pass
        // with the VCD 2.0 warning, and others such as 256 are errors.
        QTest::newRow("VCD stereo 192 is VCD 2.0")
            << c(VCD, 44100, 2, 0, 10) << 0 << none << QStringList{"WrnVideoCd20"};
        QTest::newRow("VCD stereo 384 is VCD 2.0")
            << c(VCD, 44100, 2, 0, 14) << 0 << none << QStringList{"WrnVideoCd20"};
        QTest::newRow("VCD stereo 256 rejected")
            << c(VCD, 44100, 2, 0, 12) << 1 << QStringList{"ErrTargetModeBitrate"} << none;
        QTest::newRow("VCD mono 96 is VCD 2.0")
            << c(VCD, 44100, 2, 3, 6) << 0 << none << QStringList{"WrnVideoCd20"};
        QTest::newRow("VCD mono 128 rejected")
            << c(VCD, 44100, 2, 3, 8) << 1 << QStringList{"ErrTargetModeBitrate"} << none;
        // 224 kbit/s would break the preset's mono rule too, but a combination that the Layer 2
        // table already refuses is reported once only.
        QTest::newRow("VCD mono 224: only the ISO error")
            << c(VCD, 44100, 2, 3, 11) << 1 << QStringList{"ErrMonoBitrate"} << none;
        QTest::newRow("VCD joint stereo warns")
            << c(VCD, 44100, 2, 1, 11) << 0 << none << QStringList{"WrnTargetStereo"};
        // The bitrate and the mode are separate remarks: 128 kbit/s needs VCD 2.0, and dual
        // channel is not plain stereo.
        QTest::newRow("VCD dual 128 warns twice") << c(VCD, 44100, 2, 2, 8) << 0 << none
                                                  << QStringList{"WrnVideoCd20", "WrnTargetStereo"};
        QTest::newRow("VCD emphasis warns")
            << c(VCD, 44100, 2, 0, 11).emph(1) << 0 << none << QStringList{"WrnTargetEmphasis"};

        // SuperVCD, DVD, DVD-VR.
        QTest::newRow("SVCD at 48 kHz rejected")
            << c(SVCD, 48000, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequency"} << none;
        QTest::newRow("SVCD mono 64 passes") << c(SVCD, 44100, 2, 3, 4) << 0 << none << none;
        QTest::newRow("DVD at 44.1 kHz rejected")
            << c(DVD, 44100, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequency"} << none;
        QTest::newRow("DVD Layer 1 rejected")
            << c(DVD, 48000, 1, 0, 11) << 1 << QStringList{"ErrTargetLayer"} << none;
        QTest::newRow("DVD stereo 384 passes") << c(DVD, 48000, 2, 0, 14) << 0 << none << none;
        QTest::newRow("DVD mono 192 passes") << c(DVD, 48000, 2, 3, 10) << 0 << none << none;
        // The preset adds no second error for a bitrate that the Layer 2 table has refused.
        QTest::newRow("DVD stereo 48: the ISO error")
            << c(DVD, 48000, 2, 0, 2) << 1 << QStringList{"ErrTwoChannelBitrate"} << none;
        QTest::newRow("DVD emphasis warns")
            << c(DVD, 48000, 2, 0, 11).emph(3) << 0 << none << QStringList{"WrnTargetEmphasis"};
        QTest::newRow("MPEG-1 DVD at 32 kHz rejected")
            << c(DVD1, 32000, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequency"} << none;
        // The recording format is milder than DVD-Video: 44100 Hz is an error for DVD above but
        // only a warning here, while 32000 and 24000 Hz are errors for both.
        QTest::newRow("DVD-VR at 44.1 kHz warns")
            << c(VR2, 44100, 2, 0, 11) << 0 << none << QStringList{"WrnTargetFrequency"};
        QTest::newRow("DVD-VR at 32 kHz rejected")
            << c(VR1, 32000, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequency"} << none;
        QTest::newRow("DVD-VR at 24 kHz rejected")
            << c(VR2, 24000, 2, 0, 11) << 1 << QStringList{"ErrTargetFrequency"} << none;
        QTest::newRow("DVD-VR dual channel passes") << c(VR1, 48000, 2, 2, 11) << 0 << none << none;

        // DVB, MICROMV, D-VHS: weak sources give warnings.
        QTest::newRow("DVB at 24 kHz rejected")
            << c(DVB, 24000, 2, 0, 12) << 1 << QStringList{"ErrTargetFrequencies"} << none;
        QTest::newRow("DVB at 32 kHz passes") << c(DVB, 32000, 2, 0, 12) << 0 << none << none;
        QTest::newRow("DVB Layer 1 warns")
            << c(DVB, 48000, 1, 0, 12) << 0 << none << QStringList{"WrnTargetLayer"};
        // The bitrate and frequency rules of this preset are advice: both are broken here and the
        // verdict stays 0.
        QTest::newRow("MICROMV 224 at 44.1 kHz warns")
            << c(MMV, 44100, 2, 0, 11) << 0 << none
            << QStringList{"WrnTargetFrequency", "WrnTargetBitrate"};
        QTest::newRow("MICROMV mono 192 warns") << c(MMV, 48000, 2, 3, 10) << 0 << none
                                                << QStringList{"WrnTargetBitrate", "WrnTargetMono"};
        // The lower frequencies are an error for DVB but a warning for D-VHS. Index 14 is 160
        // kbit/s here, and no bitrate warning is expected with it.
        QTest::newRow("DVHS at 16 kHz warns")
            << c(DVHS, 16000, 2, 0, 14) << 0 << none << QStringList{"WrnTargetFrequencies"};

        // HDV: 48 kHz, Layer 2, 384 kbit/s, two channels.
        QTest::newRow("HDV HD1 384 stereo passes") << c(HD1, 48000, 2, 0, 14) << 0 << none << none;
        QTest::newRow("HDV HD1 256 rejected")
            << c(HD1, 48000, 2, 0, 12) << 1 << QStringList{"ErrTargetBitrate"} << none;
        // 192 kbit/s mono is valid Layer 2, so the general table is silent and both errors come
        // from the preset.
        QTest::newRow("HDV HD2 mono 192 rejected twice")
            << c(HD2, 48000, 2, 3, 10) << 1 << QStringList{"ErrTargetBitrate", "ErrTargetMono"}
            << none;
        // Joint stereo still has two channels, so it warns where mono is an error.
        QTest::newRow("HDV joint stereo warns")
            << c(HD1, 48000, 2, 1, 14) << 0 << none << QStringList{"WrnTargetStereo"};
        QTest::newRow("HDV at 44.1 kHz rejected")
            << c(HD2, 44100, 2, 0, 14) << 1 << QStringList{"ErrTargetFrequency"} << none;
        QTest::newRow("HDV Layer 1: layer error, no bitrate rule")
            << c(HD2, 48000, 1, 0, 12) << 1 << QStringList{"ErrTargetLayer"} << none;

        // Formats without MPEG Layer I/II audio: a warning, then MPEG-2's rules.
        QTest::newRow("ATSC warns, MPEG-2 rules pass")
            << c(MPA_PRESET_MPEG2_ATSC, 48000, 2, 0, 11) << 0 << none << noAudio;
        QTest::newRow("ATSC high at 22.05 kHz passes")
            << c(MPA_PRESET_MPEG2_ATSC_HI, 22050, 2, 0, 12) << 0 << none << noAudio;
        // The warning about the format does not end the check: the error from the Layer 2 table is
        // reported as well.
        QTest::newRow("D10 mono 384: the ISO error")
            << c(MPA_PRESET_MPEG2_D10, 48000, 2, 3, 14) << 1 << QStringList{"ErrMonoBitrate"}
            << noAudio;
        QTest::newRow("CableLabs Layer 1 passes")
            << c(MPA_PRESET_MPEG2_CABLELABS, 48000, 1, 0, 11) << 0 << none << noAudio;
        QTest::newRow("HD DVD at 11025 Hz rejected") << c(MPA_PRESET_MPEG2_HD_DVD, 11025, 2, 0, 11)
                                                     << 1 << QStringList{"ErrFrequency"} << noAudio;
        // Mono at index 14 passes because at 16000 Hz it is 160 kbit/s and outside the MPEG-1
        // bitrate/mode table.
        QTest::newRow("Blu-ray Disc at 16 kHz passes")
            << c(MPA_PRESET_MPEG2_BLURAY, 16000, 2, 3, 14) << 0 << none << noAudio;
        QTest::newRow("AVC HD joint stereo passes")
            << c(MPA_PRESET_AVC_HD, 44100, 2, 1, 9) << 0 << none << noAudio;

        // Numbers that are no preset.
        QTest::newRow("preset 7 warns, MPEG-2 rules pass")
            << c(7, 48000, 2, 0, 11) << 0 << none << QStringList{"WrnUnknownPreset"};
        QTest::newRow("preset 4096 at 16 kHz passes")
            << c(4096, 16000, 2, 0, 12) << 0 << none << QStringList{"WrnUnknownPreset"};
        // An unknown number gets no milder treatment: 256 kbit/s mono fails by the MPEG-2 rules
        // beside the warning.
        QTest::newRow("preset -1 with mono 256 rejected")
            << c(-1, 44100, 2, 3, 12) << 1 << QStringList{"ErrMonoBitrate"}
            << QStringList{"WrnUnknownPreset"};
    }

    void check()
    {
        QFETCH(Case, settings);
        QFETCH(int, verdict);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);

        // Opened before the check, so that the lists below hold the messages of this row only.
        CaptureScope scope;
        const int32_t got = runCheck(settings);
        // The ids are compared before the verdict, so a failing row shows which message was
        // missing or extra rather than just a wrong result.
        QCOMPARE(idsOf(Kind::Error), errors);
        QCOMPARE(idsOf(Kind::Warning), warnings);
        // Only zero or non-zero counts; the library is not held to the exact value 1.
        QCOMPARE(got != 0, verdict != 0);
        QVERIFY(kindsConsistent());
    }

    // The finished texts with their arguments filled in, which the ids in check() cannot show: the
    // preset's name, the order of the numbers, and kbit/s where the settings hold an index.
    void messageTexts_data()
    {
        QTest::addColumn<Case>("settings");
        QTest::addColumn<QStringList>("texts"); // errors, then warnings

        QTest::newRow("VCD at 48 kHz")
            << c(MPA_PRESET_MPEG1_VCD, 48000, 2, 0, 11)
            << QStringList{"MPEG-1 VideoCD needs 44100 Hz, not 48000 Hz"};
        QTest::newRow("MPEG-1 at 24 kHz")
            << c(MPA_PRESET_MPEG1, 24000, 2, 0, 11)
            << QStringList{"MPEG-1 allows 32000, 44100 and 48000 Hz, not 24000 Hz"};
        // Both faults are listed although the first already refuses the settings. No bitrate text
        // appears: the preset's 384 kbit/s rule applies to Layer 2 only.
        QTest::newRow("HDV Layer 1 mono")
            << c(MPA_PRESET_MPEG2_HDV_HD1, 48000, 1, 3, 14)
            << QStringList{"MPEG-2 HDV HD1 needs Layer 2, not Layer 1",
                           "MPEG-2 HDV HD1 needs two channels, not mono"};
        // The text turns index 12 into 256 kbit/s and names the highest bitrate that mono allows.
        QTest::newRow("mono 256 at 44.1 kHz")
            << c(MPA_PRESET_MPEG2, 44100, 2, 3, 12)
            << QStringList{"Layer 2 mono allows at most 192 kbit/s, not 256 kbit/s"};
        QTest::newRow("Blu-ray Disc")
            << c(MPA_PRESET_MPEG2_BLURAY, 48000, 2, 0, 11)
            << QStringList{"MPEG-2 Blu-ray Disc normally carries LPCM or AC-3 audio; checked by "
                           "MPEG-2 rules"};
        QTest::newRow("VCD stereo 128")
            << c(MPA_PRESET_MPEG1_VCD, 44100, 2, 0, 8)
            << QStringList{"Video CD 1.1 needs 224 kbit/s stereo; 128 kbit/s needs VCD 2.0"};
        QTest::newRow("bad layer and frequency")
            << c(MPA_PRESET_MPEG2, 8000, 4, 0, 11)
            << QStringList{"Layer 4 is not supported; use Layer 1 or 2",
                           "8000 Hz is not an MPEG-1/2 sampling frequency"};
    }

    void messageTexts()
    {
        QFETCH(Case, settings);
        QFETCH(QStringList, texts);

        CaptureScope scope;
        runCheck(settings);
        // Errors come first in the joined list whatever order the two kinds arrived in, and the
        // rows are written to match.
        QCOMPARE(textsOf(Kind::Error) + textsOf(Kind::Warning), texts);
    }

    // The information lines: stream type and frame size first, then notes that depend on the
    // preset and the settings.
    void information_data()
    {
        QTest::addColumn<Case>("settings");
        QTest::addColumn<QStringList>("texts");

        // A Layer 2 frame has 144 * bitrate / frequency bytes: 144 * 224000 / 44100 = 731.4, so
        // frames of 731 and 732 bytes alternate to keep the rate.
        QTest::newRow("VCD defaults: padded frames")
            << c(MPA_PRESET_MPEG1_VCD, 44100, 2, 0, 11)
            << QStringList{"MPEG-1 Layer 2, 44100 Hz, 224 kbit/s",
                           "Frame size 731 or 732 bytes with padding"};
        // 144 * 384000 / 48000 is exactly 1152, so the text names one size and no padding.
        QTest::newRow("HDV defaults")
            << c(MPA_PRESET_MPEG2_HDV_HD2, 48000, 2, 0, 14)
            << QStringList{"MPEG-1 Layer 2, 48000 Hz, 384 kbit/s", "Frame size 1152 bytes"};
        // Layer 2 keeps the factor 144 at the lower frequencies: 144 * 128000 / 24000 = 768.
        QTest::newRow("MPEG-2 LSF defaults")
            << c(MPA_PRESET_MPEG2, 24000, 2, 0, 12)
            << QStringList{"MPEG-2 LSF Layer 2, 24000 Hz, 128 kbit/s", "Frame size 768 bytes"};
        // Layer 1 counts in slots of 4 bytes: 12 * 384000 / 48000 = 96 slots, which are 384 bytes.
        QTest::newRow("Layer 1 at 48 kHz")
            << c(MPA_PRESET_MPEG1, 48000, 1, 0, 12)
            << QStringList{"MPEG-1 Layer 1, 48000 Hz, 384 kbit/s", "Frame size 384 bytes"};
        // 12 * 384000 / 44100 = 104.5, so a frame has 104 or 105 slots. The slots are rounded down
        // before the multiplication by 4, which gives 416 or 420 bytes, not 417 or 418.
        QTest::newRow("Layer 1 at 44.1 kHz: 4-byte padding slot")
            << c(MPA_PRESET_MPEG1, 44100, 1, 0, 12)
            << QStringList{"MPEG-1 Layer 1, 44100 Hz, 384 kbit/s",
                           "Frame size 416 or 420 bytes with padding"};
        // 12 * 256000 / 22050 = 139.3, so 139 or 140 slots, 556 or 560 bytes.
        QTest::newRow("LSF Layer 1 at 22.05 kHz")
            << c(MPA_PRESET_MPEG2, 22050, 1, 0, 14)
            << QStringList{"MPEG-2 LSF Layer 1, 22050 Hz, 256 kbit/s",
                           "Frame size 556 or 560 bytes with padding"};
        QTest::newRow("DVB defaults: CRC advised")
            << c(MPA_PRESET_MPEG2_DVB, 48000, 2, 0, 12)
            << QStringList{"MPEG-1 Layer 2, 48000 Hz, 256 kbit/s", "Frame size 768 bytes",
                           "CRC protection is advisable for MPEG-2 DVB"};
        // With error protection set the CRC advice is gone, and 32000 Hz brings the note on the
        // usual frequency instead.
        QTest::newRow("DVB at 32 kHz with CRC")
            << c(MPA_PRESET_MPEG2_DVB, 32000, 2, 0, 12).bits(0, 1, 0, 0)
            << QStringList{"MPEG-1 Layer 2, 32000 Hz, 256 kbit/s", "Frame size 1152 bytes",
                           "MPEG-2 DVB mostly uses 48000 Hz"};
        QTest::newRow("DVD defaults: NTSC note")
            << c(MPA_PRESET_MPEG2_DVD, 48000, 2, 0, 11)
            << QStringList{"MPEG-1 Layer 2, 48000 Hz, 224 kbit/s", "Frame size 672 bytes",
                           "NTSC discs need an AC-3 or LPCM track beside MPEG audio"};
        QTest::newRow("emphasis note")
            << c(MPA_PRESET_MPEG2, 48000, 2, 0, 11).emph(1)
            << QStringList{"MPEG-1 Layer 2, 48000 Hz, 224 kbit/s", "Frame size 672 bytes",
                           "Emphasis only marks the stream; the input must be pre-emphasised"};
        // Without a valid bitrate there is no frame size to compute, so nothing is reported. The
        // same holds for the unknown frequency in the next row.
        QTest::newRow("invalid index: no stream figures")
            << c(MPA_PRESET_MPEG2, 48000, 2, 0, 15) << QStringList{};
        QTest::newRow("invalid frequency: no stream figures")
            << c(MPA_PRESET_MPEG2, 44000, 2, 0, 11) << QStringList{};
    }

    void information()
    {
        QFETCH(Case, settings);
        QFETCH(QStringList, texts);

        CaptureScope scope;
        // The verdict is not looked at, as the last two rows are refused by the check.
        runCheck(settings);
        QCOMPARE(textsOf(Kind::Info), texts);
    }

    void handlersGiven_data()
    {
        QTest::addColumn<bool>("withGetResource");
        // A bit mask of the handlers that getResource hands out during the row.
        QTest::addColumn<unsigned>("given");

        QTest::newRow("all handlers") << true << unsigned(GiveAll);
        QTest::newRow("no handler") << true << 0u;
        QTest::newRow("errors only") << true << unsigned(GiveError);
        QTest::newRow("warnings only") << true << unsigned(GiveWarning);
        QTest::newRow("information only") << true << unsigned(GiveInfo);
        QTest::newRow("no error handler") << true << unsigned(GiveWarning | GiveInfo);
        // Here the function that supplies the handlers is itself missing, unlike "no handler",
        // where it is called and gives none.
        QTest::newRow("null get_resource") << false << 0u;
    }

    // A handler that is not given is skipped; the verdict does not depend on the handlers.
    void handlersGiven()
    {
        QFETCH(bool, withGetResource);
        QFETCH(unsigned, given);

        // One error, two warnings and two information lines.
        const Case faulty = c(MPA_PRESET_MPEG1_VCD, 44100, 2, 1, 10).psy(0);
        // Index 10 is 192 kbit/s, which warns of VCD 2.0, and joint stereo warns as well; the two
        // information lines are the stream and the frame size. The faulty case differs only in
        // psychoacoustic model 0, which adds its one error.
        const Case passing = c(MPA_PRESET_MPEG1_VCD, 44100, 2, 1, 10);
        const MPAGetResourceFn resource = withGetResource ? &getResource : nullptr;

        for (const Case& k : {faulty, passing}) {
            // The loop runs over copies, so the case is recognised by its psychoacoustic model and
            // not by its address.
            const bool isFaulty = k.psych == faulty.psych;
            // A new scope for each case, so that messages of the faulty one are not counted for
            // the passing one.
            CaptureScope scope(given);
            const auto s = k.settings();
            const int32_t verdict = lib.check(resource, s.get(), k.preset, k.frequency, 0, nullptr);
            // This has to hold in the rows without an error handler too: a caller that cannot show
            // messages still learns that the settings are refused.
            QCOMPARE(verdict != 0, isFaulty);
            const bool gives = withGetResource;
            // A message is expected only if the resource function exists, the handler's bit is set
            // and, for the error, the case is faulty. The && parts bind before the conditional
            // operator.
            QCOMPARE(idsOf(Kind::Error).size(), gives && (given & GiveError) && isFaulty ? 1 : 0);
            // The warnings do not depend on the case: the error in the faulty one must not
            // suppress them.
            QCOMPARE(idsOf(Kind::Warning).size(), gives && (given & GiveWarning) ? 2 : 0);
            QCOMPARE(idsOf(Kind::Info).size(), gives && (given & GiveInfo) ? 2 : 0);
        }
    }

    void nullSettings()
    {
        {
            // The inner block ends this capture before the second call, which has no handlers.
            CaptureScope scope;
            QVERIFY(lib.check(&getResource, nullptr, MPA_PRESET_MPEG2, 48000, 0, nullptr) != 0);
            QCOMPARE(idsOf(Kind::Error), QStringList{"ErrNoSettings"});
            // Nothing follows the error: without a record there are no stream figures to report.
            QCOMPARE(captured().size(), size_t(1));
        }
        // With neither record nor handlers the refusal can only be seen in the return value.
        QVERIFY(lib.check(nullptr, nullptr, MPA_PRESET_MPEG2, 48000, 0, nullptr) != 0);
    }

    // The check reads the record and never writes it.
    void checkLeavesTheRecord()
    {
        // Breaks many rules at once (frequency, layer, mono, reserved emphasis, flags of 3), so
        // that the check runs through many of its reporting branches while the record is watched.
        const Case k = c(MPA_PRESET_MPEG2_HDV_HD1, 44100, 1, 3, 2).emph(2).bits(3, 3, 3, 3);
        auto s = k.settings();
        auto* bytes = reinterpret_cast<unsigned char*>(s.get());
        // The first nine fields keep the case's values, and the rest of the record gets a pattern
        // in which a stray write would show.
        for (size_t i = 36; i < sizeof(MPASettings); ++i)
            bytes[i] = static_cast<unsigned char>(i * 13);
        MPASettings before;
        std::memcpy(&before, s.get(), sizeof before);
        CaptureScope scope;
        lib.check(&getResource, s.get(), k.preset, k.frequency, 0, nullptr);
        // Compares the whole record, the first 36 bytes included: the check may not even correct a
        // bad field.
        QVERIFY(std::memcmp(&before, s.get(), sizeof before) == 0);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc file included after
// it holds the meta-object code for the class declared in this source file.
QTEST_GUILESS_MAIN(TestEncMpa)
#include "tst_enc_mpa.moc"

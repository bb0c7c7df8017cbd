// SPDX-License-Identifier: MIT
// The check's verdicts for the generic presets "MPEG-1" and "MPEG-2" against an independent
// Layer II encoder: for every sampling frequency, mode and Layer II bitrate index, the check
// accepts exactly what libtwolame's twolame_init_params accepts, and reports the frame size that
// twolame_get_framelength gives (without the padding byte), with one difference by design:
// the MPEG-1 preset rejects the lower sampling frequencies (16, 22.05, 24 kHz), which belong to
// MPEG-2 (ISO/IEC 13818-3), while twolame encodes them as MPEG-2 streams.
#include <cstdio>
#include <memory>
#include <unistd.h>

#include <fcntl.h>
#include <twolame.h>

#include <QtTest>

#include "enc_support.h"
#include "enc_tables.h"

using namespace enc_test;

namespace {

// twolame reports a refused parameter set on stderr; keep the test's output readable.
class QuietStderr
{
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// The frame length in bytes when twolame accepts the parameters, else -1 (its options set as an
// encoder of the settings would: rates, mode, total bitrate, channels of the input, MPEG
// version from the rate).
int twolameFrameLength(int hz, int mode, int kbps)
{
    twolame_options* options = twolame_init();
    if (!options)
        return -1;
    twolame_set_verbosity(options, 0);
    twolame_set_in_samplerate(options, hz);
    twolame_set_out_samplerate(options, hz);
    twolame_set_mode(options, static_cast<TWOLAME_MPEG_mode>(mode));
    twolame_set_num_channels(options, mode == qb::enc::ModeMono ? 1 : 2);
    twolame_set_bitrate(options, kbps);
    twolame_set_version(options, qb::enc::isLsfFrequency(hz) ? TWOLAME_MPEG2 : TWOLAME_MPEG1);
    const int result = twolame_init_params(options);
    const int length = result == 0 ? twolame_get_framelength(options) : -1;
    twolame_close(&options);
    return length;
}

// The frame size (without padding) that the check reported as information, or -1.
int reportedFrameSize()
{
    for (const Captured& m : captured()) {
        if (m.id == qb::enc::InfFrameSize || m.id == qb::enc::InfFrameSizePadded)
            return m.text.section(' ', 2, 2).toInt();
    }
    return -1;
}

const char* modeName(int mode)
{
    static const char* const names[] = {"stereo", "joint stereo", "dual channel", "mono"};
    return names[mode];
}

} // namespace

class TestEncMpaTwolame : public QObject
{
    Q_OBJECT

private:
    EncLibrary lib;

private slots:
    void initTestCase()
    {
        QVERIFY2(lib.ok(), lib.error.c_str());
        qInfo("twolame %s", get_twolame_version());
    }

    void agreement_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<bool>("rejectedByDesign");

        for (int preset : {MPA_PRESET_MPEG1, MPA_PRESET_MPEG2}) {
            for (int hz : {16000, 22050, 24000, 32000, 44100, 48000}) {
                const bool lsf = qb::enc::isLsfFrequency(hz);
                const bool byDesign = preset == MPA_PRESET_MPEG1 && lsf;
                QTest::addRow("%s at %d Hz%s", preset == MPA_PRESET_MPEG1 ? "MPEG-1" : "MPEG-2", hz,
                              byDesign ? " (MPEG-1 preset rejects LSF by design)" : "")
                    << preset << hz << byDesign;
            }
        }
    }

    void agreement()
    {
        QFETCH(int, preset);
        QFETCH(int, frequency);
        QFETCH(bool, rejectedByDesign);

        QStringList differences;
        int accepted = 0;
        for (int mode = 0; mode <= 3; ++mode) {
            for (int index = 1; index <= 14; ++index) {
                auto s = std::make_unique<MPASettings>();
                std::memset(s.get(), 0, sizeof(MPASettings));
                s->audio_mode = mode;
                s->audio_layer = 2;
                s->psych_model = 1;
                s->audio_bitrate = index;
                s->audio_type = preset;
                s->audio_frequency = frequency;
                CaptureScope scope;
                const bool ours =
                    lib.check(&getResource, s.get(), preset, frequency, 0, nullptr) == 0;

                const int kbps = qb::enc::bitrateKbps(2, index, frequency);
                int length;
                {
                    QuietStderr quiet;
                    length = twolameFrameLength(frequency, mode, kbps);
                }
                const bool theirs = length >= 0;
                accepted += theirs ? 1 : 0;
                if (theirs && reportedFrameSize() != length) {
                    differences << QString("%1 %2 kbit/s: frame size %3, twolame %4")
                                       .arg(modeName(mode))
                                       .arg(kbps)
                                       .arg(reportedFrameSize())
                                       .arg(length);
                }
                const bool expected = rejectedByDesign ? false : theirs;
                if (ours != expected) {
                    differences << QString("%1 %2 kbit/s (index %3): check %4, twolame %5")
                                       .arg(modeName(mode))
                                       .arg(kbps)
                                       .arg(index)
                                       .arg(ours ? "accepts" : "rejects")
                                       .arg(theirs ? "accepts" : "rejects");
                }
            }
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join("; ")));
        // The by-design rows rest on twolame taking every LSF combination.
        if (rejectedByDesign)
            QCOMPARE(accepted, 4 * 14);
    }
};

QTEST_GUILESS_MAIN(TestEncMpaTwolame)
#include "tst_enc_mpa_twolame.moc"

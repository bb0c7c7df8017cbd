// SPDX-License-Identifier: MIT
// The frame vocabulary: header words of common streams decode to the frame lengths those streams
// have, every field reads back what the builder wrote, and the headers that the
// stream-information library refuses give no frame length.
#include <QTest>

#include "mpa_frame.h"
#include "mpa_header_fields.h"

using namespace qb::mpa;

// Both tests work on whole 32-bit header words. realHeaders takes a word apart, compares each
// part, puts it together again and works out the frame length in two ways; refusedHeaders expects
// length 0.
class TestFrameVocabulary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void realHeaders_data();
    void realHeaders();
    void refusedHeaders_data();
    void refusedHeaders();
};

void TestFrameVocabulary::realHeaders_data()
{
    QTest::addColumn<uint>("header");
    QTest::addColumn<int>("layer");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("hz");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bytes"); // the frame's length in those streams

    // A Layer II frame has 144 * bitrate / frequency bytes: 144 * 192000 / 48000 = 576, with no
    // remainder.
    QTest::newRow("Layer II 192 kbit/s 48 kHz stereo")
        << 0xFFFDA404u << 2 << 192 << 48000 << kModeStereo << 576;
    // 144 * 128000 / 44100 is 417.96. The fraction is dropped and the padding slot adds one byte:
    // 418.
    QTest::newRow("Layer II 128 kbit/s 44.1 kHz joint stereo, padded")
        << 0xFFFD8254u << 2 << 128 << 44100 << kModeJointStereo << 418;
    QTest::newRow("Layer I 384 kbit/s 44.1 kHz dual channel")
        << 0xFFFFC084u << 1 << 384 << 44100 << kModeDualChannel << 416;
    // 8 slots plus the padding slot are 9 slots, 36 bytes.
    QTest::newRow("Layer I 32 kbit/s 44.1 kHz mono, padded slot of 4 bytes")
        << 0xFFFF12C4u << 1 << 32 << 44100 << kModeSingleChannel << 36;
    QTest::newRow("LSF Layer II 64 kbit/s 22.05 kHz mono")
        << 0xFFF580C4u << 2 << 64 << 22050 << kModeSingleChannel << 417;
    QTest::newRow("Layer III 128 kbit/s 44.1 kHz joint stereo")
        << 0xFFFB9064u << 3 << 128 << 44100 << kModeJointStereo << 417;
    // With half the samples the factor is 72, not 144: 72 * 64000 / 22050 gives 208.
    QTest::newRow("LSF Layer III 64 kbit/s 22.05 kHz, 576 samples a frame")
        << 0xFFF38044u << 3 << 64 << 22050 << kModeJointStereo << 208;
}

void TestFrameVocabulary::realHeaders()
{
    QFETCH(uint, header);
    QFETCH(int, layer);
    QFETCH(int, kbps);
    QFETCH(int, hz);
    QFETCH(int, mode);
    QFETCH(int, bytes);

    const uint32_t h = header;
    const int id = idOf(h);
    QCOMPARE(layerFromCode(layerCodeOf(h)), layer);
    QCOMPARE(bitrateKbpsOfHeader(id, layer, bitrateIndexOf(h)), kbps);
    QCOMPARE(kSamplingFrequencyHz[id][samplingFrequencyCodeOf(h)], hz);
    QCOMPARE(modeOf(h), mode);
    QCOMPARE(frameBytesOf(h), bytes);
    QCOMPARE(id, isLowerSamplingFrequency(hz) ? kIdLowerSamplingFrequencies : kIdMpeg1);
    QCOMPARE(samplingFrequencyCode(hz), samplingFrequencyCodeOf(h));

    // Every field read back builds the same word.
    HeaderFields f;
    f.id = id;
    f.layer = layer;
    // The protection bit is inverted: 0 means that a CRC follows the header.
    f.crc = protectionBitOf(h) == 0;
    f.bitrateIndex = bitrateIndexOf(h);
    f.samplingFrequencyCode = samplingFrequencyCodeOf(h);
    f.padding = paddingBitOf(h) != 0;
    f.privateBit = privateBitOf(h) != 0;
    f.mode = modeOf(h);
    f.modeExtension = modeExtensionOf(h);
    f.copyright = copyrightOf(h) != 0;
    f.original = originalOf(h) != 0;
    f.emphasis = emphasisOf(h);
    QCOMPARE(buildHeader(f), h);

    // The stream's frames without and with the padding slot.
    const FrameSize size = frameSize(layer, kbps, hz);
    // frameSize knows nothing of padding, so the slot is added here: 32 + 4 = 36 in Layer I, 417 +
    // 1 = 418 in Layer II.
    QCOMPARE(size.bytes + (paddingBitOf(h) ? slotBytes(layer) : 0), bytes);
}

void TestFrameVocabulary::refusedHeaders_data()
{
    // Apart from the first row, each word is the valid 0xFFFDA404 with one field changed, so that
    // field alone causes the refusal.
    QTest::addColumn<uint>("header");
    QTest::newRow("eleven ones of the non-ISO MPEG-2.5 sync") << 0xFFE3A404u;
    QTest::newRow("reserved layer") << 0xFFF9A404u;
    QTest::newRow("free format") << 0xFFFD0404u;
    QTest::newRow("forbidden bitrate index") << 0xFFFDF404u;
    QTest::newRow("reserved sampling frequency") << 0xFFFDAC04u;
    QTest::newRow("reserved emphasis") << 0xFFFDA406u;
    QTest::newRow("no sync") << 0x7FFDA404u;
}

void TestFrameVocabulary::refusedHeaders()
{
    QFETCH(uint, header);
    QCOMPARE(frameBytesOf(header), 0);
}

QTEST_GUILESS_MAIN(TestFrameVocabulary)
#include "tst_frame_vocabulary.moc"

// SPDX-License-Identifier: MIT
// The analysis filterbank alone: its subband samples go, unquantised, through the standard's
// synthesis filterbank (ISO/IEC 11172-3 Figure A.2, window D[i] = 32 C[i]) written here from the
// standard's procedure. The pair must give the input back, delayed by 481 samples, with the
// error and the aliasing of tones near band edges at least 80 dB below the signal.
#include <cmath>
#include <vector>

#include <QtTest>

#include "dsp/analysis_filterbank.h"
#include "dsp/analysis_window.h"

namespace {

constexpr int kDelay = 481; // 512 - 31: analysis and synthesis together

// The synthesis of Figure A.2 in double precision, one block of 32 subband samples at a time.
class Synthesis
{
public:
    Synthesis()
    {
        for (int i = 0; i < 64; ++i) {
            for (int k = 0; k < 32; ++k)
                n_[i][k] = std::cos((16 + i) * (2 * k + 1) * M_PI / 64.0);
        }
        for (int i = 0; i < 512; ++i)
            d_[i] = 32.0 * qb::dsp::kAnalysisWindowUnits[i] * qb::dsp::kAnalysisWindowUnit;
    }

    void block(const float s[32], double out[32])
    {
        for (int i = 1023; i >= 64; --i)
            v_[i] = v_[i - 64];
        for (int i = 0; i < 64; ++i) {
            double sum = 0.0;
            for (int k = 0; k < 32; ++k)
                sum += n_[i][k] * s[k];
            v_[i] = sum;
        }
        double u[512];
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 32; ++j) {
                u[i * 64 + j] = v_[i * 128 + j];
                u[i * 64 + 32 + j] = v_[i * 128 + 96 + j];
            }
        }
        for (int j = 0; j < 32; ++j) {
            double sum = 0.0;
            for (int i = 0; i < 16; ++i)
                sum += u[j + 32 * i] * d_[j + 32 * i];
            out[j] = sum;
        }
    }

private:
    double n_[64][32];
    double d_[512];
    double v_[1024] = {};
};

// Analysis then synthesis of the whole signal (a multiple of 32 samples long).
std::vector<double> throughBothBanks(const std::vector<float>& x)
{
    qb::dsp::AnalysisFilterbank analysis;
    Synthesis synthesis;
    std::vector<double> y(x.size());
    for (size_t at = 0; at + 32 <= x.size(); at += 32) {
        float s[32];
        analysis.process(x.data() + at, 1, s);
        synthesis.block(s, y.data() + at);
    }
    return y;
}

// The amplitude of the component at f Hz (a whole number of cycles in n samples from start).
double amplitudeAt(const std::vector<double>& y, size_t start, size_t n, double f, double rate)
{
    double c = 0.0, s = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 2.0 * M_PI * f * static_cast<double>(i) / rate;
        c += y[start + i] * std::cos(w);
        s += y[start + i] * std::sin(w);
    }
    return 2.0 * std::sqrt(c * c + s * s) / static_cast<double>(n);
}

} // namespace

class TestEncFilterbank : public QObject
{
    Q_OBJECT

private slots:
    // The window is the standard's: symmetric in magnitude about tap 256, C[0] = 0, and its
    // folded prototype sums to the bank's gain of 2 (a full-scale sine at a band's centre gives
    // subband samples of amplitude 1).
    void windowIsTheTable()
    {
        const float* c = qb::dsp::analysisWindow();
        QCOMPARE(c[0], 0.0f);
        double sum = 0.0;
        for (int i = 0; i < 512; ++i) {
            if (i > 0)
                QCOMPARE(std::fabs(c[i]), std::fabs(c[512 - i]));
            sum += c[i] * (((i / 64) & 1) ? -1.0 : 1.0);
        }
        QVERIFY(std::fabs(sum - 2.0) < 1e-3);
        QCOMPARE(c[256], static_cast<float>(75038 / 2097152.0)); // the largest, 0.035780907
    }

    // Noise and a sweep come back from the pair 80 dB or more below the signal.
    void reconstruction_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("white noise") << 0;
        QTest::newRow("sweep 20 Hz to 24 kHz") << 1;
    }

    void reconstruction()
    {
        QFETCH(int, kind);
        const int n = 48000 * 2;
        std::vector<float> x(n);
        uint32_t seed = 12345;
        for (int i = 0; i < n; ++i) {
            if (kind == 0) {
                seed = seed * 1664525u + 1013904223u;
                x[i] = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
            } else {
                const double t = i / 48000.0;
                const double f0 = 20.0, f1 = 24000.0, length = n / 48000.0;
                x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * f0 * length *
                                                         (std::pow(f1 / f0, t / length) - 1.0) /
                                                         std::log(f1 / f0)));
            }
        }
        const std::vector<double> y = throughBothBanks(x);
        double signal = 0.0, error = 0.0;
        for (int i = 1000; i + kDelay < n; ++i) {
            const double e = y[i + kDelay] - x[i];
            signal += double{x[i]} * x[i];
            error += e * e;
        }
        const double db = 10.0 * std::log10(signal / error);
        qInfo("%s: reconstruction error %.1f dB down", QTest::currentDataTag(), db);
        QVERIFY2(db >= 80.0, qPrintable(QString("%1 dB").arg(db)));
    }

    // A tone just above or below a band edge e leaves its alias at 2e - f: the neighbouring
    // bands' aliasing must cancel to 80 dB below the tone.
    void bandEdgeAlias_data()
    {
        QTest::addColumn<double>("tone");
        QTest::addColumn<double>("edge");
        // 48 kHz: the bands are 750 Hz wide.
        QTest::newRow("750 Hz edge, tone 40 Hz above") << 790.0 << 750.0;
        QTest::newRow("3 kHz edge, tone 100 Hz below") << 2900.0 << 3000.0;
        QTest::newRow("12 kHz edge, tone 25 Hz above") << 12025.0 << 12000.0;
        QTest::newRow("18.75 kHz edge, tone 200 Hz below") << 18550.0 << 18750.0;
    }

    void bandEdgeAlias()
    {
        QFETCH(double, tone);
        QFETCH(double, edge);
        const int rate = 48000, n = 3 * rate;
        std::vector<float> x(n);
        for (int i = 0; i < n; ++i)
            x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * tone * i / rate));
        const std::vector<double> y = throughBothBanks(x);
        const double a = amplitudeAt(y, rate, rate, tone, rate);
        const double alias = amplitudeAt(y, rate, rate, 2.0 * edge - tone, rate);
        const double db = 20.0 * std::log10(a / alias);
        qInfo("%s: alias %.1f dB down", QTest::currentDataTag(), db);
        QVERIFY(std::fabs(a - 0.5) < 0.01);
        QVERIFY2(db >= 80.0, qPrintable(QString("%1 dB").arg(db)));
    }
};

QTEST_GUILESS_MAIN(TestEncFilterbank)
#include "tst_enc_filterbank.moc"

/*
 * Checks the wave container, the table of waves and the arithmetic on waves that spectra are built
 * from. Points are written through the setters, an operation is run, and the points are read back
 * with values small enough to work out by hand. Many calls report through a return code, with 0
 * for success, so the tests check the codes as well as the data.
 */
#include "analysis/Wave.h"
#include "analysis/WaveTransform.h"
#include "analysis/Waves.h"

#include <gtest/gtest.h>

#include <cmath>

// Each layout stores a different set of parts. A setter for a part the layout lacks returns 1, and
// a missing imaginary part reads 0.
TEST(Wave, PointsLieWhereTheirLayoutPutsThem)
{
    struct Case {
        int type;
        bool hasX, hasImaginary;
    } cases[] = {
        {DATA_TYPE_REAL, false, false},
        {DATA_TYPE_XY, true, false},
        {DATA_TYPE_COMPLEX, false, true},
        {DATA_TYPE_XCOMPLEX, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CWave wave(4);
        wave.SetDataType(c.type);
        // All points are written before any is read, with a separate number range for each part,
        // so two parts sharing a slot would overwrite each other and be noticed.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wave.SetYReal(i, 10.0 + i), 0);
            EXPECT_EQ(wave.SetX(i, 20.0 + i), c.hasX ? 0 : 1);
            EXPECT_EQ(wave.SetYImaginary(i, 30.0 + i), c.hasImaginary ? 0 : 1);
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wave.GetYReal(i), 10.0 + i);
            EXPECT_EQ(wave.GetYImaginary(i), c.hasImaginary ? 30.0 + i : 0.0);
            // Without stored x values GetX works from the sampling frequency instead, which
            // SizesAndAxis covers.
            if (c.hasX) {
                EXPECT_EQ(wave.GetX(i), 20.0 + i);
            }
        }
        // Outside the array: setters refuse, the real part reads 1, the others 0.
        EXPECT_EQ(wave.SetYReal(4, 1.0), 1);
        EXPECT_EQ(wave.SetYReal(-1, 1.0), 1);
        EXPECT_EQ(wave.GetYReal(4), 1.0);
        EXPECT_EQ(wave.GetYImaginary(-1), 0.0);
    }
}

TEST(Wave, SizesAndAxis)
{
    CWave wave(100);
    // The size can shrink but not grow past the 100 points allocated by the constructor.
    wave.SetRawDataSize(200);
    EXPECT_EQ(wave.GetRawDataSize(), 100);
    wave.SetRawDataSize(50);
    EXPECT_EQ(wave.GetRawDataSize(), 50);

    wave.SetSamplingFrequency(25.0);
    EXPECT_DOUBLE_EQ(wave.GetMaxValueX(), 2.0); // 50 points at 25 Hz
    EXPECT_DOUBLE_EQ(wave.GetX(5), 0.2);
    EXPECT_STREQ(wave.GetUnitX(), "s");
    // The same points now read as bins of 25 / 50 = 0.5 Hz, so index 5 moves from 0.2 s to 2.5 Hz.
    wave.SetDataKindX(DATA_KIND_FREQUENCY);
    EXPECT_DOUBLE_EQ(wave.GetX(5), 2.5);
    EXPECT_STREQ(wave.GetUnitX(), "Hz");
    EXPECT_DOUBLE_EQ(wave.GetDeltaValueX(), 0.5);
    // The second argument selects the rounding between points: 2.6 / 0.5 = 5.2 gives 6 with 1 and
    // 5 with 0. A value exactly on a point gives that point.
    EXPECT_EQ(wave.GetXArray(2.5, 1), 5);
    EXPECT_EQ(wave.GetXArray(2.6, 1), 6);
    EXPECT_EQ(wave.GetXArray(2.6, 0), 5);

    CWave silent(10);
    EXPECT_EQ(silent.GetX(3), 0.0); // no sampling frequency
    EXPECT_EQ(silent.GetXArray(1.0, 1), 0);
}

TEST(Wave, ExtremesTakeTheFirstOccurrenceAndMagnitudeOfSpectra)
{
    CWave wave(6);
    const double values[] = {1, 5, -2, 5, -2, 0};
    for (int i = 0; i < 6; ++i)
        wave.SetYReal(i, values[i]);
    // Both 5 and -2 occur twice, at 1 and 3 and at 2 and 4; the lower index must win.
    wave.SetMaxMin();
    EXPECT_EQ(wave.GetMaxValuePointY(), 1);
    EXPECT_EQ(wave.GetMinValuePointY(), 2);

    CWave spectrum(3);
    spectrum.SetDataType(DATA_TYPE_COMPLEX);
    spectrum.SetDataKindX(DATA_KIND_FREQUENCY);
    spectrum.SetYReal(0, 1.0);
    spectrum.SetYReal(1, 0.0);
    spectrum.SetYImaginary(1, -4.0); // largest by magnitude
    spectrum.SetYReal(2, -3.0);
    // The magnitudes are 1, 4 and 3. Comparing signed real parts would instead pick index 0 as the
    // largest and index 2 as the smallest.
    spectrum.SetMaxMin();
    EXPECT_EQ(spectrum.GetMaxValuePointY(), 1);
    EXPECT_EQ(spectrum.GetMinValuePointY(), 0);
}

TEST(Wave, CopyWithPaddingNeverReadsPastTheSource)
{
    CWave src(10);
    src.SetSamplingFrequency(100.0);
    src.SetDeviceNumber(2);
    src.SetChannelNumber(7);
    src.SetUnit("mV");
    for (int i = 0; i < 10; ++i)
        src.SetYReal(i, i + 1.0);

    CWave dst;
    // The pad is (16 - 10) / 2 = 3. It offsets the source as well as the target, so source points
    // 0 to 2 are not copied.
    dst.CopyData(&src, 0, 10, 16); // pad 3 each side
    ASSERT_EQ(dst.GetRawDataSize(), 16);
    EXPECT_EQ(dst.GetViewDataSize(), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dst.GetYReal(i), 0.0);
    // Target pad + k takes source pad + k; the source has no points 10..12.
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(dst.GetYReal(i), i + 1.0);
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(dst.GetYReal(i), 0.0);
    EXPECT_EQ(dst.GetDeviceNumber(), 2);
    EXPECT_EQ(dst.GetChannelNumber(), 7);
    EXPECT_EQ(dst.GetUnit(), "mV");

    CWave whole;
    whole.CopyData(&src);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(whole.GetYReal(i), i + 1.0);
}

TEST(Wave, StoredTextLimits)
{
    CWave wave;
    wave.SetUnit("0123456789AB");
    EXPECT_EQ(wave.GetUnit(), "012345678");
    // A fifth character would need ten bytes, and a character is dropped whole rather than cut in
    // half.
    wave.SetUnit("℃℃℃℃℃"); // two CP932 bytes each: four fit in nine bytes
    EXPECT_EQ(wave.GetUnit(), "℃℃℃℃");
}

TEST(Waves, KeyedAndOneBased)
{
    CWaves waves;
    waves.Create(3, 8);
    EXPECT_EQ(waves.GetCount(), 3);
    // Gives the second wave the keys 1 and 5, by which the two-argument GetItem finds it. Unknown
    // keys and positions outside 1 to 3 give null.
    waves.SetInfo(2, 1, 5);
    EXPECT_EQ(waves.GetItem(1, 5), waves.GetItem(2));
    EXPECT_EQ(waves.GetItem(1, 6), nullptr);
    EXPECT_EQ(waves.GetItem(0), nullptr);
    EXPECT_EQ(waves.GetItem(4), nullptr);

    // The keys -1, -1 ask for a built-in test wave, created on first request with the table's
    // point count.
    CWave* test = waves.GetItem(-1, -1);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test, waves.GetItem(-1, -1)); // made once
    EXPECT_EQ(test->GetRawDataSize(), 8);
    // The shortened pi belongs to the expected value; the full constant would move the result by
    // several millionths, far beyond the tolerance.
    EXPECT_NEAR(test->GetYReal(1), 3.0 + 60.0 * std::sin(2.0 * 3.141592 / (100.0 / 30.0)), 1e-12);

    waves.Clear();
    EXPECT_EQ(waves.GetCount(), 0);
}

// Bin 0 has no mirrored partner, so doubling a spectrum must leave it alone, real and imaginary
// part alike.
TEST(WaveTransform, BinZeroIsNotScaled)
{
    CWave spectrum(4);
    spectrum.SetDataType(DATA_TYPE_COMPLEX);
    for (int i = 0; i < 4; ++i) {
        spectrum.SetYReal(i, 1.0);
        spectrum.SetYImaginary(i, -1.0);
    }
    CWaveTransform t;
    // Source and target are the same wave, so the operation must also work in place.
    ASSERT_EQ(t.MultiplicationType2(2.0, &spectrum, &spectrum), 0);
    EXPECT_EQ(spectrum.GetYReal(0), 1.0);
    EXPECT_EQ(spectrum.GetYImaginary(0), -1.0);
    EXPECT_EQ(spectrum.GetYReal(3), 2.0);
    EXPECT_EQ(spectrum.GetYImaginary(3), -2.0);
}

TEST(WaveTransform, PowerAndRootAndDivision)
{
    CWave spectrum(3);
    spectrum.SetDataType(DATA_TYPE_COMPLEX);
    spectrum.SetDataKindX(DATA_KIND_FREQUENCY);
    spectrum.SetComplexDataSize(3);
    spectrum.SetYReal(1, 3.0);
    spectrum.SetYImaginary(1, 4.0);
    CWave power;
    // Copying first gives the target its size and axis. Pow2 then turns it from complex to real.
    power.CopyData(&spectrum);
    CWaveTransform t;
    ASSERT_EQ(t.Pow2(&spectrum, &power), 0);
    EXPECT_EQ(power.GetDataType(), DATA_TYPE_REAL);
    EXPECT_EQ(power.GetYReal(1), 25.0);
    // Sqr takes the square root, so 3 and 4 go through 9 + 16 = 25 to the magnitude 5.
    ASSERT_EQ(t.Sqr(&power, &power), 0);
    EXPECT_EQ(power.GetYReal(1), 5.0);
    EXPECT_EQ(t.Division(&power, 2.0), 0);
    EXPECT_EQ(power.GetYReal(1), 2.5);
    EXPECT_EQ(power.GetYReal(0), 0.0);
    // Division by zero is refused with -1 and leaves the data as it was.
    EXPECT_EQ(t.Division(&power, 0.0), -1);
    EXPECT_EQ(power.GetYReal(1), 2.5);
}

// Point i holds 10 + i, 20 + i and 30 + i in the three waves, so the mean is 20 + i.
TEST(WaveTransform, AverageOfTheTable)
{
    CWaves waves;
    waves.Create(3, 4);
    for (int w = 1; w <= 3; ++w)
        for (int i = 0; i < 4; ++i)
            waves.GetItem(w)->SetYReal(i, w * 10.0 + i);
    CWave mean;
    CWaveTransform t;
    ASSERT_EQ(t.Average(&waves, &mean), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(mean.GetYReal(i), 20.0 + i);
    CWaves empty;
    // An empty table has its own code, 2, and no division by a count of zero takes place.
    EXPECT_EQ(t.Average(&empty, &mean), 2);
}

TEST(WaveTransform, FilterGains)
{
    CWave flat(16);
    flat.SetSamplingFrequency(16.0); // bins 1 Hz apart, up to 8 Hz
    for (int i = 0; i < 16; ++i)
        flat.SetYReal(i, 1.0);
    CWave out(16);
    CWaveTransform t;
    // Type 4 uses the first pair of frequencies: full gain below 2 Hz, none above 4 Hz and one
    // half midway at 3 Hz. Bin 13 of 16 mirrors bin 3 and must get the same gain.
    ASSERT_EQ(t.GetFilterWave(&flat, 4, 2.0, 4.0, 0, 0, &out), 0); // low-pass 2..4 Hz
    EXPECT_EQ(out.GetYReal(1), 1.0);
    EXPECT_EQ(out.GetYReal(3), 0.5);
    EXPECT_EQ(out.GetYReal(5), 0.0);
    EXPECT_EQ(out.GetYReal(13), 0.5); // mirrored 3 Hz
    // Type 3 uses the second pair, with the gains running the other way.
    ASSERT_EQ(t.GetFilterWave(&flat, 3, 0, 0, 2.0, 4.0, &out), 0); // high-pass 2..4 Hz
    EXPECT_EQ(out.GetYReal(1), 0.0);
    EXPECT_EQ(out.GetYReal(3), 0.5);
    EXPECT_EQ(out.GetYReal(6), 1.0);
    EXPECT_EQ(t.GetFilterWave(&flat, 1, 1, 2, 3, 9.0, &out), -1); // above half the sampling rate
}

/*
 * Hands a wave's real values to a channel spectrum: the getters forward to the wave, which is held
 * by reference and must outlive this object, and Fetch copies a run of points.
 */
#include "SpectrumInput.h"

#include "Wave.h"

int64_t CWaveSpectrumInput::GetLength() const { return m_wave.GetRawDataSize(); }
double CWaveSpectrumInput::GetSamplingFrequency() const { return m_wave.GetSamplingFrequency(); }
int CWaveSpectrumInput::GetAvailable() const { return m_wave.GetAvailable(); }
int CWaveSpectrumInput::GetDeviceNumber() const { return m_wave.GetDeviceNumber(); }
int CWaveSpectrumInput::GetChannelNumber() const { return m_wave.GetChannelNumber(); }
std::string CWaveSpectrumInput::GetUnit() const { return m_wave.GetUnit(); }

bool CWaveSpectrumInput::Fetch(int64_t first, int count, double* out)
{
    // Checked up front because GetYReal answers 1.0 for a missing point instead of failing.
    if (first < 0 || count < 0 || first + count > GetLength())
        return false;
    for (int k = 0; k < count; ++k)
        out[k] = m_wave.GetYReal(int(first) + k);
    return true;
}

/*
 * Keeps waves in a vector that owns them and finds them by position or by a linear search for the
 * key. New entries have the key (0, 0) until SetInfo changes it.
 */
#include "Waves.h"

#include "Wave.h"

#include <cmath>

CWaves::CWaves() = default;
CWaves::~CWaves() = default;

void CWaves::Create(int count, int points)
{
    // Has an effect only until the test wave is built on its first request.
    m_testPoints = points;
    for (int i = 0; i < count && GetCount() < kMaxWaves; ++i)
        Add(new CWave(points));
}

void CWaves::Remove(int) {}

void CWaves::Clear() { m_waves.clear(); }

void CWaves::SetInfo(int n, int device, int channel)
{
    if (n < 1 || n > GetCount())
        return;
    m_waves[n - 1].device = device;
    m_waves[n - 1].channel = channel;
}

CWave* CWaves::GetItem(int device, int channel)
{
    if (device == -1 && channel == -1) {
        if (!m_testWave) {
            const double frequency = 100.0;
            m_testWave = std::make_unique<CWave>(m_testPoints);
            m_testWave->SetSamplingFrequency(frequency);
            // A 30 Hz sine sampled at 100 Hz, swinging 60 around an offset of 3.
            for (int i = 0; i < m_testPoints; ++i)
                m_testWave->SetYReal(i, 3.0 + 60.0 * std::sin(2.0 * 3.141592 * i / (frequency / 30.0)));
        }
        return m_testWave.get();
    }
    for (auto& entry : m_waves)
        if (entry.device == device && entry.channel == channel)
            return entry.wave.get();
    return nullptr;
}

CWave* CWaves::GetItem(int n)
{
    if (n < 1 || n > GetCount())
        return nullptr;
    return m_waves[n - 1].wave.get();
}

// Takes ownership in every case: a full table deletes the wave.
void CWaves::Add(CWave* wave)
{
    if (!wave)
        return;
    if (GetCount() >= kMaxWaves) {
        delete wave;
        return;
    }
    m_waves.push_back(Entry{std::unique_ptr<CWave>(wave), 0, 0});
}

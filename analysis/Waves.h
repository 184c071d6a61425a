#pragma once
// A table of waves keyed by device and channel number.

#include <memory>
#include <vector>

class CWave;

class CWaves {
public:
    static constexpr int kMaxWaves = 65535;

    CWaves();
    virtual ~CWaves();
    CWaves(const CWaves&) = delete;
    CWaves& operator=(const CWaves&) = delete;

    virtual int GetCount() const { return int(m_waves.size()); }
    // Adds count waves of points each (no more than the table holds).
    virtual void Create(int count, int points);
    virtual void Remove(int n); // has no effect
    virtual void Clear();
    // Keys wave n (1-based) by device and channel.
    virtual void SetInfo(int n, int device, int channel);
    // The first wave with that key; (-1, -1) gives the test wave.
    virtual CWave* GetItem(int device, int channel);
    // Wave n, 1-based; null outside.
    virtual CWave* GetItem(int n);

protected:
    virtual void Add(CWave* wave);

private:
    struct Entry {
        std::unique_ptr<CWave> wave;
        int device = 0;
        int channel = 0;
    };
    std::vector<Entry> m_waves;
    int m_testPoints = 1024;
    std::unique_ptr<CWave> m_testWave;
};

#pragma once
// CScanAssembler: puts the scans that the instrument's units hand out
// together into samples of one scan each. Every unit keeps its newest scans
// and hands each out once, oldest first, with the instrument's 32-bit scan
// counter; when the PC reads more slowly than the instrument scans, a unit
// drops its oldest scans on its own, so two units read one after the other
// may answer with different scans. A sample is complete only when every unit
// holds the same scan; scans that not every unit could give are lost and
// counted.
//
// The run's scan numbers are 64-bit and never go back: the counter's
// wrap-around is followed, and a counter that falls back (the instrument
// restarted its count) continues the run's numbering after the last sample.

#include <cstdint>
#include <vector>

class CScanAssembler {
public:
    static constexpr int kValues = 10; // values of one unit's scan

    enum class Taken {
        Held,    // the scan belongs to the sample being put together
        Ahead,   // a newer scan than the others: the sample moves on to it
        Stale,   // older than the sample being put together: dropped
        Restart, // the unit's counter fell back: the instrument restarted its count
    };

    // Starts afresh for these units (in the order they are read).
    void Start(const std::vector<int32_t>& units);
    const std::vector<int32_t>& Units() const { return m_unitIds; }

    // A scan read before the run starts: never part of a sample, it only
    // tells where the unit's scans go on.
    void Skip(int32_t unit, uint32_t counter);
    // A scan a unit handed out during the run.
    Taken Take(int32_t unit, uint32_t counter, const int16_t values[kValues]);

    // True when the unit has no scan for the sample being put together.
    bool Wants(int32_t unit) const;
    // Every unit holds the same scan (always, without units).
    bool IsComplete() const;
    // The run's number of the sample being put together (valid once a unit
    // holds a scan, or when complete).
    int64_t Scan() const { return m_target; }
    // The run's number of a counter as the last scans map it.
    int64_t ScanOf(uint32_t counter) const;
    // A unit's values in the complete sample; null for a unit not assembled.
    const int16_t* Values(int32_t unit) const;

    // Takes the complete sample: the next one is the scan after it. Returns
    // the scans lost just before it (those not every unit could give).
    int64_t Accept();

    int64_t GetLostScans() const { return m_lost; }
    int GetRestarts() const { return m_restarts; }

private:
    struct Unit {
        int32_t id = 0;
        bool hasLast = false;
        uint32_t last = 0; // the unit's last counter
        bool held = false;
        int16_t values[kValues] = {};
    };
    Unit* Find(int32_t unit);
    const Unit* Find(int32_t unit) const;
    void DropHeld();
    bool Follow(Unit& u, uint32_t counter);
    void Restart(uint32_t counter);

    std::vector<Unit> m_units;
    std::vector<int32_t> m_unitIds;
    // Counter -> run number: m_refScan + (counter - m_refCounter) as a
    // signed 32-bit step.
    bool m_haveRef = false;
    uint32_t m_refCounter = 0;
    int64_t m_refScan = 0;
    bool m_haveTarget = false;
    int64_t m_target = 0;
    bool m_haveExpected = false;
    int64_t m_expected = 0; // the scan that follows the last sample without loss
    int64_t m_nextAfterAccepted = 0;
    bool m_haveAccepted = false;
    int64_t m_lost = 0;
    int m_restarts = 0;
};

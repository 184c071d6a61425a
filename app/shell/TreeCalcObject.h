#pragma once
// CTreeCalcObject: the calculation manager as the object of a calculation
// group node. The node sees the manager's channel records and its devices;
// windows that need more take the manager itself.

#include "app/shell/TreeObject.h"

#include <memory>

class CCalc;
namespace platform { class MessageTarget; }

class CTreeCalcObject : public CTreeObject {
public:
    // A manager with the default number of decimals, posting notice to owner.
    CTreeCalcObject(platform::MessageTarget* owner, uint32_t notice, int decimals);

    CCalc& Calc() { return *m_calc; }

    void Destroy() override;
    int GetChannelCount() override;
    bool GetChannelRecord(int ch, uint8_t* out, size_t size) override;
    int AddStoredChannel(const uint8_t* record, size_t size) override;
    bool ConvertOldChannel(int oldLayout, const uint8_t* old, size_t oldSize, uint8_t* out, size_t outSize) override;
    int AddDevice(CDevice* device) override;
    void RemoveDevice(int number) override;
    CCalc* GetCalc() override { return m_calc.get(); }
    void SetSamplingRate(uint32_t intervalUs) override;

private:
    ~CTreeCalcObject() override;
    std::unique_ptr<CCalc> m_calc;
};

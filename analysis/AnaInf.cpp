/*
 * Builds the default analysis settings and puts those defaults in place of fields out of range.
 */
#include "AnaInf.h"

ANA_INF ANA_INF::MakeDefault()
{
    ANA_INF inf;
    inf.SetAverageCount(kDefaultAverage);
    inf.SetFrameStep(kDefaultStep);
    inf.SetFrameSize(kDefaultFrame);
    return inf;
}

bool ANA_INF::Repair()
{
    // Taken before the setters run, since they would hide what was wrong.
    bool valid = IsValid();
    if (!IsAverageCountValid())
        SetAverageCount(kDefaultAverage);
    if (!IsFrameStepValid())
        SetFrameStep(kDefaultStep);
    if (!IsFrameSizeValid())
        SetFrameSize(kDefaultFrame);
    return valid;
}

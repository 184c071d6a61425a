#pragma once
// tDevTriggerInf: the 128-byte trigger set-up of a device, kept inside the
// device and copied whole. The trigger code names its fields.

#include "platform/core/Bytes.h"

struct tDevTriggerInf : platform::ByteRecord<128> {};
static_assert(sizeof(tDevTriggerInf) == 128, "tDevTriggerInf is a 128-byte record");

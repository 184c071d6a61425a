/*
 * Supplies the default channel node name and the lookups for calculation channels. Count and name
 * both start from the document's calculation group node and prefer the object attached to it.
 */
#include "app/draw/ChannelDocument.h"

#include "app/shell/TreeData.h"
#include "app/shell/TreeDocument.h"
#include "app/shell/TreeObject.h"
#include "platform/core/Text.h"

#include <algorithm>
#include <array>

namespace {
constexpr size_t kCalcRecordSize = 512;
constexpr size_t kCalcNameOffset = 218;
} // namespace

std::string ChannelDocument::GetChannelNodeName(int, int c) const { return "CH" + std::to_string(c + 1); }

ChannelDocument* ChannelDocumentOf(const CTreeData& node) { return dynamic_cast<ChannelDocument*>(node.Document()); }

int CalcChannelCount(const ChannelDocument& doc)
{
    const CTreeData* group = doc.GetCalcGroup();
    if (!group)
        return 0;
    if (CTreeObject* calc = group->Object())
        return std::max(0, calc->GetChannelCount());
    // Without a calculation object the count stored in the group's record is used; a negative
    // count becomes 0 either way.
    return std::max(0, group->Record().I32(CTreeRecord::kGroupCount));
}

std::string CalcChannelName(const ChannelDocument& doc, int c)
{
    const CTreeData* group = doc.GetCalcGroup();
    CTreeObject* calc = group ? group->Object() : nullptr;
    // The name has no such fallback: without the object it is empty even where the record gives a
    // count.
    if (!calc || c < 0 || c >= calc->GetChannelCount())
        return {};
    std::array<uint8_t, kCalcRecordSize> record{};
    if (!calc->GetChannelRecord(c + 1, record.data(), record.size()))
        return {};
    // The name is CP932 text in the record's last 294 bytes (512 - 218).
    return platform::Cp932ToUtf8(platform::RawField(record.data() + kCalcNameOffset, kCalcRecordSize - kCalcNameOffset));
}

#pragma once
// CAnalyseSettingsLoader: reads an analysis window's settings file (.sdf)
// into the document's tree. It is the project reader with three differences:
// device records make no node (the devices come from the measurement file);
// a device record's setup block is kept for the device of that index; alarm
// entries lose their stored device links. Records deeper than kMaxDepth are
// dropped with their subtrees: no real tree comes near it, and a file that
// nests further is damaged or hostile.

#include "app/shell/ProjectLoader.h"

class CAnalyseDoc;

class CAnalyseSettingsLoader : public CProjectLoader {
public:
    static constexpr int kMaxDepth = 32;

    CAnalyseSettingsLoader(CProjectTree& tree, CAnalyseDoc& doc);

protected:
    Made LoadRecord(TreeFileRecord& file, CTreeData* parent) override;

private:
    CAnalyseDoc& m_doc;
};

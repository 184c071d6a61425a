#pragma once
// SheetViewDocument: what the sheet views (acquisition and analysis) ask of
// the document whose display window they draw: its tree's window root, the
// layout shown, the selected node with its tracker, the calculation manager,
// the devices and alarm group. The acquisition and analysis documents
// implement it beside their own interfaces.

class CCalc;
class CRectTrackerEx;
class CTreeData;

class SheetViewDocument {
public:
    // The display window root (0x30000); null when the tree has none.
    virtual CTreeData* SheetWindowRoot() const = 0;
    // The layout entry drawn (0x30001); null when none is checked.
    virtual CTreeData* SheetActiveLayout() const = 0;
    virtual void SetSheetActiveLayout(CTreeData* layout) = 0;
    virtual CTreeData* SheetSelectedNode() const = 0;
    // Makes node the selected node when it is not already.
    virtual void SelectSheetNode(CTreeData* node) = 0;
    // Makes node the selected node even when it is already, so that its
    // settings page is built anew and shows what the view just changed.
    virtual void ReselectSheetNode(CTreeData* node) { SelectSheetNode(node); }
    // The tracker whose rectangle frames the selected object.
    virtual CRectTrackerEx& SheetSelectionTracker() = 0;
    // Design mode: the tracker's rectangle is taken back into the layout.
    virtual bool SheetLayoutTracking() const { return false; }
    virtual void SetSheetLayoutTracking(bool /*on*/) {}
    virtual CCalc* SheetCalc() const = 0;
    // Every paint starts its calculation channels afresh (their formulas
    // analysed anew, their cached values dropped). A document whose channels
    // other threads calculate too does it under the lock those threads hold.
    virtual void ResetSheetCalc();
    // Devices (acquisition slots, analysis files) in the document's order.
    virtual int SheetDeviceCount() const = 0;
    virtual CTreeData* SheetDeviceNode(int d) const = 0;
    virtual CTreeData* SheetAlarmGroup() const = 0;
    virtual void MarkSheetModified() = 0;
    // Deletes the selected object once the user agreed (the document's own
    // rules say which objects may go).
    virtual void DeleteSheetSelection() {}
    // 0 an acquisition document, 1 an analysis document.
    virtual int SheetDocumentType() const { return 0; }

protected:
    virtual ~SheetViewDocument() = default;
};

// The stroke tool context shared by strokeCleaver and strokeDecimator: the
// press, drag, hold and release cycle, stroke sampling with an edge pick per
// segment, the XOR display of the stroke, the camera lock during a stroke,
// back-face culling, clicks and marquees, and the crossing scan. Each tool
// derives from it and adds its own steps through the virtual hooks.
#pragma once

#include "strokeOptionTable.h"

#include <hevra/H3dView.h>
#include <hevra/HArrays.h>
#include <hevra/HCursor.h>
#include <hevra/HDagPath.h>
#include <hevra/HEvent.h>
#include <hevra/HFnCamera.h>
#include <hevra/HFnMesh.h>
#include <hevra/HObject.h>
#include <hevra/HPxContext.h>
#include <hevra/HSelectionList.h>
#include <hevra/HSelectionMask.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

#include <functional>
#include <limits>

// One screen sample in view pixels.
struct coord {
    short x;
    short y;
};

// The words in which the two tools' texts differ.
struct strokeToolTexts {
    const char* title;                 // "Stroke Cleaver"
    const char* icon;                  // "drawSplitIcon.xpm"
    const char* verb;                  // "split" or "reduce"
    const char* done;                  // "split" or "reduced"
    const char* lineMode;              // "Line mode" or "Line Mode"
    const strokeToolOptions& options;  // the class name ("drawSplit"), option variables and defaults
};

// The values of an option the tool can use: from lo to hi (for a float, a
// finite number), and 0 unless `zeroWorks` is false. With `heldToHi` a
// value above hi is held to hi (with a warning) instead of giving way to
// the default.
struct strokeOptionLimits {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    bool zeroWorks = true;
    bool heldToHi = false;
};
// A snapping interval count: any but 0.
inline constexpr strokeOptionLimits kIntervals = {-std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::infinity(), false};

class strokeContext : public HPxContext {
public:
    explicit strokeContext(const strokeToolTexts& texts);
    ~strokeContext() override;

    void toolOnSetup(HEvent& event) override;
    void toolOffCleanup() override;
    HStatus doPress(HEvent& event) override;
    HStatus doRelease(HEvent& event) override;
    HStatus doDrag(HEvent& event) override;
    HStatus doHold(HEvent& event) override;
    void deleteAction() override;
    void completeAction() override;
    void abortAction() override;
    void getClassName(HString& name) const override;

    HStatus appendDrawPoint(HEvent event, short x, short y);
    void drawStroke(bool eraseOnly);
    void resetDrawStroke();
    void printBackfaceCullingState();

    // "ZR_" + class name + setting.
    HString optionName(const char* setting) const;
    // The option as it is set, its default when it was never set. A value
    // the tool cannot use (not a number, outside `limits`) gives a warning
    // naming the variable, and the default.
    int intOption(const char* setting, strokeOptionLimits limits = {}) const;
    double floatOption(const char* setting, strokeOptionLimits limits = {}) const;
    // The default the tool's table gives the setting, as text.
    const char* optionDefault(const char* setting) const;

protected:
    // Tool steps (defaults do nothing).
    virtual void readOptions() = 0;
    // After the options are read at press.
    virtual void pressDone(HEvent&) {}
    // The drag's position was read (not for a marquee).
    virtual void dragPositionRead(HEvent&) {}
    // A sample was appended (not replaced) at index sampleCount - 1.
    virtual void sampleAppended() {}
    // A sample was replaced in line mode.
    virtual void sampleReplaced() {}
    // Whether the edges picked for the new segment are kept.
    virtual bool keepSegmentPick() { return true; }
    // The component of the new segment was appended (replaced: replaced).
    virtual void segmentRecorded(bool /*replaced*/) {}
    // Whether a press with exactly two samples counts as a click.
    virtual bool releaseIsClick() { return sampleCount == 1; }
    virtual void clearNewVertexRecord() {}
    // A press on one selected mesh, once meshFn and meshName are set.
    virtual void pressSetup(HEvent&) {}
    virtual void strokeRelease(HEvent& event, HStatus& releaseStatus) = 0;
    // Extra clean-up of the per-crossing arrays.
    virtual void clearStrokeData() {}
    // At the start of every press, a marquee press or not.
    virtual void markerPressed(bool /*marquee*/) {}
    // After the press chose between marquee and stroke (not in line mode).
    virtual void pressModeSet(HEvent&) {}
    // The first sample of a press at (x, y).
    virtual coord firstSample(HEvent&, short x, short y) { return coord{x, y}; }
    // After the first sample was recorded.
    virtual void pressSamplesDone(HEvent&, short, short) {}
    // At the end of toolOffCleanup.
    virtual void cleanupDone() {}

    // The crossing scan: the crossed edges of every segment. `skipRepeated`
    // skips an edge equal to the last recorded crossing; `param(segment, t)`
    // gives the parameter recorded; `found(segment, s)` is told of each.
    void crossingScan(bool skipRepeated, HStatus& releaseStatus,
                      const std::function<double(unsigned int, double)>& param,
                      const std::function<void(unsigned int, double)>& found);
    // t snapped by the snapping type, offset and intervals.
    double snappedParam(double t);

    const strokeToolTexts m_texts;

public:
    H3dView activeView;
    HCursor toolCursor;
    unsigned int sampleCount = 0;
    unsigned int drawnSampleCount = 0;
    coord* samples = nullptr;
    int savedSelectionMode = 0;
    HSelectionMask savedObjectMask, savedComponentMask;
    bool marqueeMode = false;
    HSelectionList pressSelection;
    HDagPath cameraPath;
    HFnCamera cameraFn;
    HString cameraTransformName;
    HDagPath meshPath;
    HFnMesh meshFn;
    HString meshName;
    HObjectArray segmentComponents;
    HIntArray crossedEdges, edgeStartVertices, edgeEndVertices;
    HDoubleArray edgeParams;
    HVectorArray edgeVectors;
    bool lineMode = false;
    int backfaceCulling = 0;
    int minSampleSize = 0;
    int autoBackfaceCulling = 0;
    int edgeSnappingType = 0;
    double edgeSnappingOffset = 0.0;
    int edgeSnappingIntervals = 0;
    // The camera transform's attributes this tool locked at the last press
    // (those the user had not locked), unlocked again at the stroke's end.
    bool lockedTranslate = false, lockedRotate = false;
    // Between a press and its release. Events a mouse does not send in that
    // order (a drag, hold or release without a press, a second press) are
    // ignored.
    bool buttonDown = false;

protected:
    void showLineModeInfo();
};

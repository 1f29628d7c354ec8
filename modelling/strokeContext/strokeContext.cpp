/*
 * Implements a tool context in which the user draws a screen-space stroke over one selected mesh
 * and the mesh edges it crosses are collected. A press with exactly one mesh selected starts a
 * stroke; otherwise it starts a marquee that selects a mesh. Drags grow a malloc'd array of screen
 * samples, and each new segment's screen rectangle is picked for edge components. The release then
 * runs hooks such as strokeRelease, and crossingScan turns the picked edges into crossing records.
 * The samples, the per-segment components and five crossing arrays are shared state, and every
 * finished or dropped stroke is cleared by resetDrawStroke.
 */
#include "strokeContext.h"

#include <hevra/HFnDagNode.h>
#include <hevra/HGlobal.h>
#include <hevra/HItMeshEdge.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

strokeContext::strokeContext(const strokeToolTexts& texts) : m_texts(texts), toolCursor(HCursor::pencilCursor)
{
    setTitleString(texts.title);
    setCursor(toolCursor);
    setImage(texts.icon, imageIndex0);
}

strokeContext::~strokeContext()
{
    // samples comes from malloc/realloc and is nullptr when no stroke is held, so free is the
    // matching release in both cases.
    std::free(samples);
}

void strokeContext::getClassName(HString& name) const
{
    name = m_texts.options.className;
}

HString strokeContext::optionName(const char* setting) const
{
    // Builds the option variable name by concatenation: className "foo" with setting "Bar" gives
    // "ZR_fooBar".
    HString name("ZR_");
    name += m_texts.options.className;
    name += setting;
    return name;
}

namespace {

template <class T>
HString textOf(T value)
{
    HString text;
    text += value;
    return text;
}

// The option's value as set; the default when it was never set. A value of
// another kind, or one outside the limits, gives a warning naming the
// variable, and the default (a value above limits held to hi: hi).
template <class T>
T checkedOption(const HString& name, const char* defaultText, const strokeOptionLimits& limits)
{
    // The default is text parsed with atof, so an int option truncates it ("2.7" gives 2), and
    // text that does not parse gives 0.
    const T fallback = static_cast<T>(std::atof(defaultText));
    int exists = 0;
    HGlobal::executeCommand("optionVar -exists " + name, exists);
    if (!exists) return fallback;
    T value = 0;
    // The command's own status tells whether the stored value could be read into T; value stays 0
    // when it could not.
    const bool number = static_cast<bool>(HGlobal::executeCommand("optionVar -q " + name, value));
    const double v = static_cast<double>(value);
    const bool inRange = std::isfinite(v) && v >= limits.lo && v <= limits.hi;
    // Zero is refused even inside the limits unless zeroWorks is set.
    if (number && inRange && (limits.zeroWorks || value != 0)) return value;
    HString text = name;
    if (number && limits.heldToHi && std::isfinite(v) && v > limits.hi) {
        const T most = static_cast<T>(limits.hi);
        HGlobal::displayWarning(text + " holds " + textOf(value) + ", above " + textOf(most) + "; " + textOf(most) +
                                " is used.");
        return most;
    }
    // The above-hi case with heldToHi has already returned, so with an infinite hi or heldToHi an
    // out-of-range value here can only be below lo. For example, with lo 1 and hi 10 and no
    // holding, 12 gives "holds 12, outside 1 to 10".
    if (!number)
        text += " cannot be read as a number of its kind";
    else if (!std::isfinite(v))
        text += " holds " + textOf(value) + ", not a finite number";
    else if (inRange)
        text += " holds 0, which cannot be used";
    else if (!std::isfinite(limits.hi) || limits.heldToHi)
        text += " holds " + textOf(value) + ", below " + textOf(static_cast<T>(limits.lo));
    else if (!std::isfinite(limits.lo))
        text += " holds " + textOf(value) + ", above " + textOf(static_cast<T>(limits.hi));
    else
        text += " holds " + textOf(value) + ", outside " + textOf(static_cast<T>(limits.lo)) + " to " +
                textOf(static_cast<T>(limits.hi));
    text += "; the default " + textOf(fallback) + " is used.";
    HGlobal::displayWarning(text);
    return fallback;
}

}  // namespace

const char* strokeContext::optionDefault(const char* setting) const
{
    // The first matching entry wins; an unknown setting gives "0", so its fallback is 0.
    for (const strokeOptionDefault& option : m_texts.options.defaults)
        if (std::strcmp(option.setting, setting) == 0) return option.value;
    return "0";
}

int strokeContext::intOption(const char* setting, strokeOptionLimits limits) const
{
    // With limits lo 1, hi 100 and heldToHi, a stored 250 warns "…holds 250, above 100; 100 is
    // used." and returns 100.
    return checkedOption<int>(optionName(setting), optionDefault(setting), limits);
}

double strokeContext::floatOption(const char* setting, strokeOptionLimits limits) const
{
    return checkedOption<double>(optionName(setting), optionDefault(setting), limits);
}

void strokeContext::showLineModeInfo()
{
    HString text("\"");
    text += m_texts.lineMode;
    text += "\" invoked.  Please continue pressing and dragging to place the new segment's endpoint.";
    HGlobal::displayInfo(text);
}

void strokeContext::toolOnSetup(HEvent&)
{
    // Only the mask of the current mode is saved; toolOffCleanup restores it along with the mode.
    savedSelectionMode = HGlobal::selectionMode();
    if (savedSelectionMode == HGlobal::selectionModeComponent)
        savedComponentMask = HGlobal::componentSelectionMask();
    else
        savedObjectMask = HGlobal::objectSelectionMask();
    // The option is read again at cleanup, so the culling command run there follows its value at
    // that time.
    autoBackfaceCulling = intOption("AutoBackfaceCulling");
    if (autoBackfaceCulling) HGlobal::executeCommand("polyOptions -global -fullBack");
    clearNewVertexRecord();
    printBackfaceCullingState();
    HString help("draw over a selected mesh to ");
    help += m_texts.verb;
    help += " it with the drawn line.";
    setHelpString(help);
}

void strokeContext::toolOffCleanup()
{
    buttonDown = false;
    resetDrawStroke();
    autoBackfaceCulling = intOption("AutoBackfaceCulling");
    if (autoBackfaceCulling) HGlobal::executeCommand("polyOptions -global -backCulling");
    // savedSelectionMode is compared with the literal 1 here, not with the named component mode
    // used at setup.
    if (savedSelectionMode == 1) {
        HGlobal::setComponentSelectionMask(savedComponentMask);
        HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
    } else {
        HGlobal::setObjectSelectionMask(savedObjectMask);
        HGlobal::setSelectionMode(HGlobal::selectionModeObject);
    }
    cleanupDone();
}

void strokeContext::printBackfaceCullingState()
{
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    // Nothing is printed unless the selection is a single item whose shape is a mesh.
    if (list.length() != 1) return;
    HDagPath path;
    if (!list.getDagPath(0, path)) return;
    path.extendToShape();
    if (path.apiType() != HFn::typeMesh) return;
    HFnMesh mesh(path);
    int bck = 0;
    HGlobal::executeCommand(HString("getAttr ") + mesh.name() + ".bck", bck);
    HString text;
    // The mesh's .bck value 3 is reported as on; any other value is reported as off.
    if (bck == 3) {
        text = "Backface-culling is *ON* for current mesh.  *ONLY ONE* side of mesh will be ";
        text += m_texts.done;
        text += " at a time.";
    } else {
        text = "Backface-culling is *OFF* for current mesh.  *ALL* sides of mesh will be ";
        text += m_texts.done;
        text += " simultaneously.";
    }
    HGlobal::displayInfo(text);
}

HStatus strokeContext::doPress(HEvent& event)
{
    // buttonDown stays set until the release, so a press arriving while a stroke is held is
    // ignored.
    if (buttonDown) return HStatus::statusSuccess;  // a second press
    buttonDown = true;
    activeView = H3dView::active3dView();
    // The press is a marquee unless exactly one selected item resolves to a mesh shape.
    marqueeMode = true;
    HGlobal::getActiveSelectionList(pressSelection);
    if (pressSelection.length() == 1) {
        pressSelection.getDagPath(0, meshPath);
        meshPath.extendToShape();
        if (meshPath.apiType() == HFn::typeMesh) {
            meshFn.setObject(meshPath);
            meshName = meshFn.name();
            pressSetup(event);
            // This value is what a ctrl-left click toggles in doRelease.
            HGlobal::executeCommand(HString("getAttr ") + meshName + ".bck", backfaceCulling);
            // Edge components become selectable because appendDrawPoint picks edges under each
            // segment by screen selection.
            HGlobal::setComponentSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshEdges));
            HGlobal::setSelectionMode(HGlobal::selectionModeComponent);
            HGlobal::executeCommand("hilite;");
            marqueeMode = false;
        }
    }
    markerPressed(marqueeMode);
    // After a shift release the stroke is still held. This press keeps line mode only if shift is
    // down and returns before the samples are replaced or the camera is locked again.
    if (lineMode) {
        lineMode = event.isModifierShift();
        if (!lineMode) {
            HString text("\"");
            text += m_texts.lineMode;
            text += "\" ended.";
            HGlobal::displayInfo(text);
        }
        return HStatus::statusSuccess;
    }
    if (marqueeMode) {
        lineMode = false;
        setCursor(HCursor::defaultCursor);
        beginMarquee(event);
    } else {
        lineMode = event.isModifierShift();
        if (lineMode) showLineModeInfo();
    }
    pressModeSet(event);
    short x, y;
    event.getPosition(x, y);
    // Each new stroke starts from a one-element array with nothing drawn yet; sampleCount 1 makes
    // the next drag append instead of replace.
    std::free(samples);
    samples = static_cast<coord*>(std::malloc(sizeof(coord)));
    samples[0] = firstSample(event, x, y);
    sampleCount = 1;
    drawnSampleCount = 0;
    sampleAppended();
    pressSamplesDone(event, x, y);

    // Lock the camera while the stroke is drawn; remember what this tool
    // locked so that the end of the stroke unlocks only that.
    activeView.getCamera(cameraPath);
    cameraFn.setObject(cameraPath);
    cameraTransformName = HFnDagNode(cameraFn.parent(0)).name();
    int translateLocked = 0, rotateLocked = 0;
    HGlobal::executeCommand(HString("getAttr -lock ") + cameraTransformName + ".translate", translateLocked);
    HGlobal::executeCommand(HString("getAttr -lock ") + cameraTransformName + ".rotate", rotateLocked);
    // The flag becomes true only if the attribute was unlocked before this press. For example, a
    // user-locked translate leaves lockedTranslate false, so resetDrawStroke leaves it locked.
    lockedTranslate = lockedTranslate || !translateLocked;
    lockedRotate = lockedRotate || !rotateLocked;
    HGlobal::executeCommand(HString("setAttr -lock 1 ") + cameraTransformName + ".translate;" + " setAttr -lock 1 " +
                            cameraTransformName + ".rotate");

    readOptions();
    pressDone(event);
    return HStatus::statusSuccess;
}

HStatus strokeContext::doDrag(HEvent& event)
{
    // Without a press (or after the stroke was dropped) there is nothing to grow.
    if (!buttonDown || !samples) return HStatus::statusSuccess;
    if (marqueeMode) {
        sampleCount = 2;
        dragMarquee(event);
        return HStatus::statusSuccess;
    }
    short x, y;
    event.getPosition(x, y);
    dragPositionRead(event);
    // In line mode the step is 1, and |dx|+1 >= 1 always holds, so every drag moves the end point.
    // With minSampleSize 5, a move of 4 pixels on either axis appends a sample.
    int step = lineMode ? 1 : minSampleSize;
    const coord& last = samples[sampleCount - 1];
    if (std::abs(int(x) - int(last.x)) + 1 >= step || std::abs(int(y) - int(last.y)) + 1 >= step)
        return appendDrawPoint(event, x, y);
    return HStatus::statusSuccess;
}

HStatus strokeContext::doHold(HEvent&)
{
    if (buttonDown && lineMode) {
        drawStroke(false);
        showLineModeInfo();
    }
    return HStatus::statusSuccess;
}

HStatus strokeContext::appendDrawPoint(HEvent, short x, short y)
{
    if (!samples) return HStatus::statusSuccess;
    // In line mode, once a second sample exists, the last sample follows the pointer instead of
    // adding new ones. The old line is erased first so the XOR redraw leaves no trace.
    bool replaceLast = lineMode && sampleCount != 1;
    if (replaceLast) {
        drawStroke(true);
    } else {
        ++sampleCount;
        // The array grows by exactly one element per appended sample.
        samples = static_cast<coord*>(std::realloc(samples, sizeof(coord) * sampleCount));
    }
    samples[sampleCount - 1] = coord{x, y};
    if (replaceLast)
        sampleReplaced();
    else
        sampleAppended();
    drawStroke(false);

    // The picking rectangle spans the newest segment padded by one pixel at each end. For p0
    // (10,20) and p1 (15,20) it is x 9 to 16, y 21 to 19; equal y takes the else branch.
    const coord& p0 = samples[sampleCount - 2];
    const coord& p1 = samples[sampleCount - 1];
    int x0, x1, y0, y1;
    if (p1.x >= p0.x)
        x0 = p0.x - 1, x1 = p1.x + 1;
    else
        x0 = p0.x + 1, x1 = p1.x - 1;
    if (p1.y > p0.y)
        y0 = p0.y - 1, y1 = p1.y + 1;
    else
        y0 = p0.y + 1, y1 = p1.y - 1;
    HGlobal::selectFromScreen(short(x0), short(y0), short(x1), short(y1), HGlobal::listAdjustReplace,
                              HGlobal::selectionMethod1);
    HSelectionList picked;
    // picked stays empty unless keepSegmentPick() agrees, and then a null component is recorded,
    // which crossingScan skips. A pick also overwrites meshPath with the picked path.
    if (keepSegmentPick()) HGlobal::getActiveSelectionList(picked);
    HObject component;
    if (picked.length() > 0) picked.getDagPath(0, meshPath, component);
    // segmentComponents[i] belongs to the segment from samples[i] to samples[i+1]; a replaced
    // segment overwrites the last entry so the two stay aligned.
    if (replaceLast && segmentComponents.length() > 0)
        segmentComponents[segmentComponents.length() - 1] = component;
    else
        segmentComponents.append(component);
    segmentRecorded(replaceLast);
    return HStatus::statusSuccess;
}

void strokeContext::drawStroke(bool eraseOnly)
{
    // A stroke cut back to one sample may still be on the screen.
    if (sampleCount <= 1 && drawnSampleCount == 0) return;
    activeView = H3dView::active3dView();
    // XOR drawing restores the pixels when the same strip is drawn twice. drawnSampleCount records
    // what is on screen so the next call can erase exactly that strip before drawing the new one.
    activeView.beginXorDrawing(true, true, 1.0f, H3dView::stipplePattern0, HColor(1, 1, 1, 1));
    if (drawnSampleCount > 0) {
        glBegin(GL_LINE_STRIP);
        for (unsigned int i = 0; i < drawnSampleCount; ++i) glVertex2i(samples[i].x, samples[i].y);
        glEnd();
        drawnSampleCount = 0;
    }
    if (!eraseOnly && sampleCount > 1) {
        glBegin(GL_LINE_STRIP);
        for (unsigned int i = 0; i < sampleCount; ++i) glVertex2i(samples[i].x, samples[i].y);
        glEnd();
        drawnSampleCount = sampleCount;
    }
    activeView.endXorDrawing();
}

void strokeContext::resetDrawStroke()
{
    // The line is erased before the array is freed because drawStroke reads samples.
    drawStroke(true);
    std::free(samples);
    samples = nullptr;
    sampleCount = drawnSampleCount = 0;
    segmentComponents.clear();
    crossedEdges.clear();
    edgeStartVertices.clear();
    edgeEndVertices.clear();
    edgeParams.clear();
    edgeVectors.clear();
    clearStrokeData();
    lineMode = false;
    // Unlock what the last press locked, nothing the user had locked.
    HString unlock;
    // If only rotate was locked by the press, the command is just the rotate unlock, with no
    // separator.
    if (lockedTranslate) unlock += HString("setAttr -lock 0 ") + cameraTransformName + ".translate";
    if (lockedRotate) {
        if (lockedTranslate) unlock += "; ";
        unlock += HString("setAttr -lock 0 ") + cameraTransformName + ".rotate";
    }
    if (unlock.length() > 0) HGlobal::executeCommand(unlock);
    // Both flags are cleared so the next press decides afresh what it locks.
    lockedTranslate = lockedRotate = false;
}

HStatus strokeContext::doRelease(HEvent& event)
{
    HStatus releaseStatus;
    short x, y;
    event.getPosition(x, y);
    bool shift = event.isModifierShift();
    if (!buttonDown) return HStatus::statusSuccess;  // a release without its press
    buttonDown = false;
    if (!samples) {
        // The stroke was dropped while the button was down (deleteAction).
        return HStatus::statusSuccess;
    }
    // A shift release outside a marquee adds the release point as a new sample and puts the mesh
    // back as the selection. It then turns on line mode and erases the drawn line. It returns
    // without a reset, so the samples, the camera lock and the picks carry over to the next press.
    if (shift && !event.isModifierLeftMouseButton() && !event.isModifierMiddleMouseButton() && !marqueeMode) {
        lineMode = false;
        appendDrawPoint(event, x, y);
        HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);
        lineMode = true;
        showLineModeInfo();
        drawStroke(true);
        return HStatus::statusSuccess;
    }
    if (lineMode) {
        lineMode = false;
        // lineMode is cleared first so that the release point is appended as a new sample instead
        // of replacing the last.
        appendDrawPoint(event, x, y);
    }
    if (releaseIsClick()) {
        if (!marqueeMode) HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);
        bool ctrl = event.isModifierControl();
        HEvent::MouseButtonType button = event.mouseButton();
        if (ctrl && button == HEvent::mouseButtonLeft && !marqueeMode) {
            // Toggles between 3 and 0; any value other than 3 becomes 3.
            backfaceCulling = backfaceCulling == 3 ? 0 : 3;
            HString text("setAttr ");
            text += meshName;
            text += ".bck ";
            text += backfaceCulling;
            HGlobal::executeCommand(text);
            printBackfaceCullingState();
        } else if (ctrl && button == HEvent::mouseButtonMiddle && !marqueeMode) {
            HGlobal::executeCommand("polyOptions -r -dv true");
        } else {
            HGlobal::setObjectSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshes));
            HGlobal::setSelectionMode(HGlobal::selectionModeObject);
            // A plain click selects, in object mode, the mesh under the stroke's first sample.
            HGlobal::selectFromScreen(samples[0].x, samples[0].y, HGlobal::listAdjustReplace,
                                      HGlobal::selectionMethod1);
            clearNewVertexRecord();
            printBackfaceCullingState();
        }
        setCursor(HCursor::pencilCursor);
    } else if (marqueeMode) {
        short a = 0, b = 0, c = 0, d = 0;
        // releaseMarquee fills the four values, which are passed to selectFromScreen in the order
        // b, c, d, a.
        releaseMarquee(event, a, b, c, d);
        setCursor(HCursor::pencilCursor);
        HGlobal::setObjectSelectionMask(HSelectionMask(HSelectionMask::selectMaskMeshes));
        HGlobal::setSelectionMode(HGlobal::selectionModeObject);
        HGlobal::selectFromScreen(b, c, d, a, HGlobal::listAdjustReplace, HGlobal::selectionMethod1);
        HSelectionList list;
        HGlobal::getActiveSelectionList(list);
        // With more than one mesh selected, only a warning is shown.
        if (list.length() > 1) {
            HString text("Only *ONE* poly surface can be ");
            text += m_texts.done;
            text += " at a time!  Please re-select a \"single\" poly surface.";
            HGlobal::displayWarning(text);
        } else {
            clearNewVertexRecord();
            printBackfaceCullingState();
        }
    } else {
        strokeRelease(event, releaseStatus);
    }
    // Every release not returned from earlier ends the stroke here, erasing the line and unlocking
    // the camera.
    resetDrawStroke();
    return HStatus::statusSuccess;
}

void strokeContext::deleteAction()
{
    // A stroke drawn so far used the selection as scratch space: the mesh
    // becomes the selection again, as at a release.
    if (samples && !marqueeMode) HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);
    resetDrawStroke();
}

void strokeContext::completeAction()
{
    // Both completing and aborting switch to the select tool.
    HGlobal::executeCommand("setToolTo $gSelect");
}

void strokeContext::abortAction()
{
    HGlobal::executeCommand("setToolTo $gSelect");
}

double strokeContext::snappedParam(double t)
{
    // Type 1 snaps to a fixed offset from the nearer end: with offset 0.1, t 0.3 gives 0.1 and t
    // 0.7 gives 0.9.
    if (edgeSnappingType == 1) return t < 0.5 ? edgeSnappingOffset : 1.0 - edgeSnappingOffset;
    if (edgeSnappingType == 2) {
        // A negative count snaps to the same steps; 0 is refused as the
        // option is read.
        const double n = edgeSnappingIntervals;
        // Rounds to the nearest multiple of 1/n: with n 4, t 0.3 gives floor(1.7)/4 = 0.25.
        return std::floor(n * t + 0.5) / n;
    }
    // Any other type shows an error and returns 0.
    HGlobal::displayError("INVALID \"EDGE-SNAPPING TYPE\"!");
    return 0.0;
}

void strokeContext::crossingScan(bool skipRepeated, HStatus& releaseStatus,
                                 const std::function<double(unsigned int, double)>& param,
                                 const std::function<void(unsigned int, double)>& found)
{
    // Neighbouring segments pick many of the same edges and neighbouring
    // edges share their ends: each vertex is placed on the screen once.
    struct ScreenVertex {
        short x, y;
    };
    // The cache is keyed by vertex index and lasts for one scan. A projection error is stored in
    // releaseStatus, and the scan goes on.
    std::unordered_map<int, ScreenVertex> screen;
    auto onScreen = [&](const HItMeshEdge& it, int end, int vertex) {
        auto at = screen.find(vertex);
        if (at != screen.end()) return at->second;
        HStatus st;
        HPoint world = it.point(end, HSpace::spaceWorld, &st);
        if (!st) releaseStatus = st;
        ScreenVertex v{0, 0};
        activeView.worldToView(world, v.x, v.y, &st);
        if (!st) releaseStatus = st;
        screen.emplace(vertex, v);
        return v;
    };
    // Segment i needs both its picked component and its end sample i+1, so the loop stops at the
    // shorter of the two.
    for (unsigned int i = 0; i < segmentComponents.length() && i + 1 < sampleCount; ++i) {
        const HObject& component = segmentComponents[i];
        if (component.isNull()) continue;
        double x0 = samples[i].x, y0 = samples[i].y;
        double dx = double(samples[i + 1].x) - x0, dy = double(samples[i + 1].y) - y0;
        HStatus st;
        HItMeshEdge it(meshPath, component, &st);
        if (!st) {
            releaseStatus = st;
            continue;
        }
        for (; !it.isDone(); it.next()) {
            const int v0 = it.index(0), v1 = it.index(1);
            const ScreenVertex s0 = onScreen(it, 0, v0), s1 = onScreen(it, 1, v1);
            double ex0 = s0.x, ey0 = s0.y;
            double ex = double(s1.x) - ex0, ey = double(s1.y) - ey0;
            // This solves stroke point (x0,y0)+s(dx,dy) equal to edge point (ex0,ey0)+t(ex,ey); d
            // is zero for parallel lines, which are skipped. For a stroke (0,0)→(10,0) and an edge
            // (3,-5)→(3,5), d is -100, s is 0.3 and t is 0.5.
            double d = ex * dy - ey * dx;
            if (d == 0.0) continue;
            double a = ex0 - x0, b = ey0 - y0;
            double s = (b * ex - a * ey) / d;
            double t = (b * dx - a * dy) / d;
            // s may fall outside [0,1] by up to tol, which is 1.4142 divided by the edge's screen
            // length, about 0.014 for a 100-pixel edge; t must lie within [0,1].
            double tol = 1.4142 / std::sqrt(ex * ex + ey * ey);
            int edge = it.index();
            // Only the most recently recorded edge is compared, so with skipRepeated an edge is
            // dropped only when it directly repeats.
            if (skipRepeated && crossedEdges.length() > 0 && crossedEdges[crossedEdges.length() - 1] == edge) continue;
            if (!(s >= -tol && s <= 1.0 + tol && t >= 0.0 && t <= 1.0)) continue;
            HPoint p0o = it.point(0, HSpace::spaceObject, &st);
            if (!st) releaseStatus = st;
            HPoint p1o = it.point(1, HSpace::spaceObject, &st);
            if (!st) releaseStatus = st;
            // The five crossing arrays are appended together and stay the same length, one entry
            // per crossing in stroke order.
            crossedEdges.append(edge);
            edgeStartVertices.append(v0);
            edgeEndVertices.append(v1);
            // param receives t, the position along the edge; found receives s, the position along
            // the stroke segment.
            edgeParams.append(param(i, t));
            edgeVectors.append(p1o - p0o);
            found(i, s);
        }
    }
}

// The SDK's tool classes: HEvent, HCursor, HSelectionMask, HPxContext,
// HPxContextCommand, and HGlobal's selection mode and masks.
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "engine/ViewPicking.h"
#include "scene/SdkAccess.h"

#include <hevra/HCursor.h>
#include <hevra/HDagPath.h>
#include <hevra/HEvent.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxContext.h>
#include <hevra/HPxContextCommand.h>
#include <hevra/HSelectionList.h>
#include <hevra/HSelectionMask.h>

#include <algorithm>

namespace {

// Leaves a null st alone.
void setStatus(HStatus* st, bool ok)
{
    if (st) *st = ok ? HStatus::statusSuccess : HStatus::statusFailure;
}

}  // namespace

// ---------------------------------------------------------------------------
// HEvent

HStatus HEvent::getPosition(short& x, short& y) const
{
    // Reports the event's stored coordinates and always succeeds.
    x = m_state.x;
    y = m_state.y;
    return HStatus::statusSuccess;
}

bool HEvent::isModifierShift(HStatus* st) const
{
    return setStatus(st, true), m_state.shift;
}
bool HEvent::isModifierControl(HStatus* st) const
{
    return setStatus(st, true), m_state.control;
}
bool HEvent::isModifierLeftMouseButton(HStatus* st) const
{
    return setStatus(st, true), m_state.leftHeld;
}
bool HEvent::isModifierMiddleMouseButton(HStatus* st) const
{
    return setStatus(st, true), m_state.middleHeld;
}
HEvent::MouseButtonType HEvent::mouseButton(HStatus* st) const
{
    return setStatus(st, true), m_state.button;
}

// ---------------------------------------------------------------------------
// HCursor

const HCursor HCursor::defaultCursor("default");
const HCursor HCursor::pencilCursor("pencil");

// ---------------------------------------------------------------------------
// HSelectionMask

namespace {
// Types 0 to 127 map to two 64-bit words; any other value is refused. Example: type 70 gives word
// 1, bit 1 << 6.
bool maskBit(HSelectionMask::SelectionType type, int& word, unsigned long long& bit)
{
    int t = static_cast<int>(type);
    if (t < 0 || t >= 128) return false;
    word = t / 64;
    bit = 1ull << (t % 64);
    return true;
}
}  // namespace

HStatus HSelectionMask::setMask(SelectionType type)
{
    int w;
    unsigned long long b;
    if (!maskBit(type, w, b)) return HStatus::statusInvalidParameter;
    // Both words are cleared first, so the mask holds only this type. addMask below ORs the bit in
    // instead.
    m_bits[0] = m_bits[1] = 0;
    m_bits[w] = b;
    return HStatus::statusSuccess;
}

HStatus HSelectionMask::addMask(SelectionType type)
{
    int w;
    unsigned long long b;
    if (!maskBit(type, w, b)) return HStatus::statusInvalidParameter;
    m_bits[w] |= b;
    return HStatus::statusSuccess;
}

bool HSelectionMask::intersects(SelectionType type, HStatus* st) const
{
    int w;
    unsigned long long b;
    bool ok = maskBit(type, w, b);
    setStatus(st, ok);
    // An invalid type returns false with a failure status.
    return ok && (m_bits[w] & b) != 0;
}

// ---------------------------------------------------------------------------
// HPxContext

HPxContext::HPxContext() = default;
HPxContext::~HPxContext() = default;

// The base tool ignores every event and succeeds, so a tool overrides only the handlers it needs.
void HPxContext::toolOnSetup(HEvent&) {}
void HPxContext::toolOffCleanup() {}
HStatus HPxContext::doPress(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::doRelease(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::doDrag(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::doHold(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::doPtrMoved(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::doEnterRegion(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::helpStateHasChanged(HEvent&)
{
    return HStatus::statusSuccess;
}
HStatus HPxContext::drawFeedback()
{
    return HStatus::statusSuccess;
}
void HPxContext::deleteAction() {}
void HPxContext::completeAction() {}
void HPxContext::abortAction() {}
void HPxContext::getClassName(HString& name) const
{
    name = HString();
}

HStatus HPxContext::setTitleString(const HString& title)
{
    m_title = title;
    return HStatus::statusSuccess;
}

HStatus HPxContext::setCursor(const HCursor& cursor)
{
    m_cursor = cursor;
    return HStatus::statusSuccess;
}

HStatus HPxContext::setImage(const HString& image, ImageIndex index)
{
    // Only image indices 0 to 2 exist; image() below returns an empty HString for any other index.
    if (index < imageIndex0 || index > imageIndex2) return HStatus::statusInvalidParameter;
    m_images[index] = image;
    return HStatus::statusSuccess;
}

HString HPxContext::image(ImageIndex index) const
{
    return index < imageIndex0 || index > imageIndex2 ? HString() : m_images[index];
}

HStatus HPxContext::setHelpString(const HString& help)
{
    m_help = help;
    return HStatus::statusSuccess;
}

namespace {

// The marquee's outline in the view's overlay (drawn again, erased).
void drawMarquee(short x0, short y0, short x1, short y1)
{
    hevra::engine::xorMarquee(x0, y0, x1, y1);
}

}  // namespace

// The outline is drawn so that drawing it again erases it. An outline left from an unfinished
// marquee is erased first. The new marquee starts as a zero-size box at the press point.
HStatus HPxContext::beginMarquee(HEvent& event)
{
    if (m_marquee) drawMarquee(m_marqueeX0, m_marqueeY0, m_marqueeX1, m_marqueeY1);
    event.getPosition(m_marqueeX0, m_marqueeY0);
    m_marqueeX1 = m_marqueeX0;
    m_marqueeY1 = m_marqueeY0;
    m_marquee = true;
    drawMarquee(m_marqueeX0, m_marqueeY0, m_marqueeX1, m_marqueeY1);
    return HStatus::statusSuccess;
}

// Erases the old outline, then draws the new one. Fails when no marquee has begun.
HStatus HPxContext::dragMarquee(HEvent& event)
{
    if (!m_marquee) return HStatus::statusFailure;
    drawMarquee(m_marqueeX0, m_marqueeY0, m_marqueeX1, m_marqueeY1);
    event.getPosition(m_marqueeX1, m_marqueeY1);
    drawMarquee(m_marqueeX0, m_marqueeY0, m_marqueeX1, m_marqueeY1);
    return HStatus::statusSuccess;
}

// Erases the outline and reports the box with top as the larger y and bottom as the smaller.
// Example: press at (10, 40) and release at (30, 5) give top 40, bottom 5, left 10, right 30.
HStatus HPxContext::releaseMarquee(HEvent& event, short& top, short& left, short& bottom, short& right)
{
    if (!m_marquee) return HStatus::statusFailure;
    drawMarquee(m_marqueeX0, m_marqueeY0, m_marqueeX1, m_marqueeY1);
    event.getPosition(m_marqueeX1, m_marqueeY1);
    m_marquee = false;
    top = std::max(m_marqueeY0, m_marqueeY1);
    bottom = std::min(m_marqueeY0, m_marqueeY1);
    left = std::min(m_marqueeX0, m_marqueeX1);
    right = std::max(m_marqueeX0, m_marqueeX1);
    return HStatus::statusSuccess;
}

// Still gives the last corners after release.
void HPxContext::marqueeCorners(short& x0, short& y0, short& x1, short& y1) const
{
    x0 = m_marqueeX0;
    y0 = m_marqueeY0;
    x1 = m_marqueeX1;
    y1 = m_marqueeY1;
}

// ---------------------------------------------------------------------------
// HPxContextCommand

HPxContextCommand::HPxContextCommand() = default;
HPxContextCommand::~HPxContextCommand() = default;
// The base returns null; a tool command overrides this to make its tool.
HPxContext* HPxContextCommand::makeObj()
{
    return nullptr;
}
HStatus HPxContextCommand::doEditFlags()
{
    return HStatus::statusSuccess;
}
HStatus HPxContextCommand::doQueryFlags()
{
    return HStatus::statusSuccess;
}
HStatus HPxContextCommand::appendSyntax()
{
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// HGlobal: selection mode and masks

HGlobal::HSelectionMode HGlobal::selectionMode(HStatus* st)
{
    setStatus(st, true);
    // The mode is stored as an int in the selection settings and cast back here.
    return static_cast<HSelectionMode>(hevra::engine::selectionSettings().mode);
}

HStatus HGlobal::setSelectionMode(HSelectionMode mode)
{
    // Only object and component modes are accepted.
    if (mode != selectionModeObject && mode != selectionModeComponent) return HStatus::statusInvalidParameter;
    int& current = hevra::engine::selectionSettings().mode;
    // Back in object mode no object shows its components for picking: the
    // hilite of the component mode left goes with it.
    if (current == selectionModeComponent && mode == selectionModeObject) hevra::engine::setHiliteList({});
    current = mode;
    return HStatus::statusSuccess;
}

HSelectionMask HGlobal::objectSelectionMask(HStatus* st)
{
    setStatus(st, true);
    return hevra::engine::selectionSettings().objectMask;
}

HStatus HGlobal::setObjectSelectionMask(const HSelectionMask& mask)
{
    // The mask is stored whole, without checks; the component mask below works the same way.
    hevra::engine::selectionSettings().objectMask = mask;
    return HStatus::statusSuccess;
}

HSelectionMask HGlobal::componentSelectionMask(HStatus* st)
{
    setStatus(st, true);
    return hevra::engine::selectionSettings().componentMask;
}

HStatus HGlobal::setComponentSelectionMask(const HSelectionMask& mask)
{
    hevra::engine::selectionSettings().componentMask = mask;
    return HStatus::statusSuccess;
}

// Base class of tool contexts: interactive tools of the view.
//
// A context command (HPxContextCommand) makes the context; `setToolTo`
// makes it the current tool. The host then calls toolOnSetup, hands it the
// mouse gestures of the view (one doPress, any number of doDrag and doHold,
// one doRelease) and the Delete, Return and Escape keys (deleteAction,
// completeAction, abortAction), and calls toolOffCleanup when another tool
// becomes current. What the tool runs with undo on while one event is
// delivered is one entry of the undo queue.
#pragma once

#include <hevra/HCursor.h>
#include <hevra/HEvent.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>

class HEVRA_API HPxContext {
public:
    enum ImageIndex {
        imageIndex0 = 0,
        imageIndex1 = 1,
        imageIndex2 = 2,
    };

    HPxContext();
    virtual ~HPxContext();

    // Every operation does nothing and succeeds unless overridden.
    virtual void toolOnSetup(HEvent& event);
    virtual void toolOffCleanup();
    virtual HStatus doPress(HEvent& event);
    virtual HStatus doRelease(HEvent& event);
    virtual HStatus doDrag(HEvent& event);
    virtual HStatus doHold(HEvent& event);
    virtual HStatus doPtrMoved(HEvent& event);
    virtual HStatus doEnterRegion(HEvent& event);
    virtual HStatus helpStateHasChanged(HEvent& event);
    virtual HStatus drawFeedback();
    virtual void deleteAction();
    virtual void completeAction();
    virtual void abortAction();
    // The class name the tool goes by ("" unless overridden).
    virtual void getClassName(HString& name) const;

    HStatus setTitleString(const HString& title);
    HStatus setCursor(const HCursor& cursor);
    HStatus setImage(const HString& image, ImageIndex index);
    HStatus setHelpString(const HString& help);

    // A selection rectangle the host draws over the view: from the press
    // point to the pointer. releaseMarquee gives its sides in view pixels
    // (top > bottom unless the marquee has no height) and stops drawing it.
    HStatus beginMarquee(HEvent& event);
    HStatus dragMarquee(HEvent& event);
    HStatus releaseMarquee(HEvent& event, short& top, short& left, short& bottom, short& right);

    // Host side: not for plug-ins.
    const HString& titleString() const { return m_title; }
    const HCursor& cursor() const { return m_cursor; }
    const HString& helpString() const { return m_help; }
    HString image(ImageIndex index) const;
    // The marquee while one is drawn: press corner and pointer corner.
    bool marqueeActive() const { return m_marquee; }
    void marqueeCorners(short& x0, short& y0, short& x1, short& y1) const;

private:
    HPxContext(const HPxContext&) = delete;
    HPxContext& operator=(const HPxContext&) = delete;
    HString m_title, m_help, m_images[3];
    HCursor m_cursor;
    bool m_marquee = false;
    short m_marqueeX0 = 0, m_marqueeY0 = 0, m_marqueeX1 = 0, m_marqueeY1 = 0;
};

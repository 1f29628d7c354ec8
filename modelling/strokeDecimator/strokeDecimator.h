// The reduce tool: collapses, merges or deletes the mesh edges a stroke
// crosses (or their vertices), one command per stroke.
#pragma once

#include "strokeContext.h"

class strokeDecimator : public strokeContext {
public:
    strokeDecimator();
    static void* creator() { return new strokeDecimator; }

    HIntArray segmentSnapFlags;
    int reductionType = 0;
    int mergeVerticesAt = 0;
    int snapActive = 0;
    int edgeSnappingWhen = 0;

protected:
    void readOptions() override;
    void pressDone(HEvent& event) override;
    void dragPositionRead(HEvent& event) override;
    void segmentRecorded(bool replaced) override;
    void clearStrokeData() override;
    void strokeRelease(HEvent& event, HStatus& releaseStatus) override;
};
